// Which addresses the shell plug-in's `open` lets through to the desktop.
#include <gtest/gtest.h>

#include "host/shell_plugin.h"

namespace ornifen::host {
namespace {

// One row of the table: an address and whether openable_address must accept it, in which case it
// comes back exactly as given.
struct AddressCase {
  std::string address;
  bool opens;
};

// Accepted rows show that scheme letter case does not matter, that an attach query is refused only
// inside a mailto address, and that escapes which decode to printable text, or do not decode at
// all ("100%", "%zz"), pass. Refused rows show that a scheme with nothing after it, a space, a raw
// newline, an escaped control character or a direction control anywhere refuses the whole address.
const AddressCase kAddresses[] = {
    {"https://example.com/", true},
    {"http://example.com/a?b=c#d", true},
    {"HTTPS://EXAMPLE.COM", true},
    {"mailto:someone@example.com", true},
    {"tel:+4930123456", true},
    {"MailTo:x@example.com", true},
    {"mailto:a@example.com?subject=Hello%20there&body=Line%20one", true},
    {"mailto:a@example.com?cc=b@example.com&attached=no", true},
    {"https://example.com/?attach=/etc/passwd", true},
    {"https://example.com/caf%C3%A9%20menu", true},
    {"https://example.com/%E2%80%8D", true},  // a zero-width joiner is no direction control
    {"https://example.com/\xc3\xa9", true},
    {"https://example.com/100%", true},
    {"https://example.com/%zz", true},

    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"ftp://example.com/", false},
    {"ornifen://localhost/", false},
    {"data:text/html,hi", false},
    {"/usr/bin/xterm", false},
    {"example.com", false},
    {"", false},
    {"https:", false},
    {"https:example.com", false},
    {"mailto:", false},
    {"https://example.com/a b", false},
    {"https://example.com/\n", false},
    {"smb://server/share", false},
    {"httpx://example.com", false},
    // Attachments named in a mailto address, in any letter case or escaped.
    {"mailto:a@b.invalid?attach=/etc/passwd", false},
    {"mailto:a@b.invalid?subject=x&Attachment=%2Fetc%2Fpasswd", false},
    {"mailto:a@b.invalid?ATTACH=file:///etc/passwd", false},
    {"mailto:a@b.invalid?%61ttach=/etc/passwd", false},
    {"mailto:a@b.invalid?subject=x?attach=/etc/passwd", false},
    {"mailto:a@b.invalid?attach", false},
    // Escaped control characters anywhere.
    {"http://%00", false},
    {"tel:+1%0a", false},
    {"https://example.com/%0D%0AHost:%20evil", false},
    {"https://example.com/#%1f", false},
    {"mailto:a@b.invalid?body=%7F", false},
    // Direction controls, raw or escaped.
    {"https://example.com/\xe2\x80\xaetxt.exe", false},
    {"https://example.com/\xe2\x80\x8e", false},
    {"https://example.com/\xe2\x80\x8f", false},
    {"https://example.com/\xe2\x80\xaa", false},
    {"mailto:a@b.invalid?subject=\xe2\x81\xa6", false},
    {"tel:+1\xe2\x81\xa9", false},
    {"https://example.com/%E2%80%AEtxt.exe", false},
    {"https://example.com/%e2%81%a7", false},
};

// Every refusal, the empty address included, carries the same fixed text with the address quoted
// as given, so the expected message can be built from the row alone.
TEST(ShellOpen, OpensOnlyPlainWebMailAndPhoneAddresses) {
  for (const AddressCase& entry : kAddresses) {
    auto opened = openable_address(entry.address);
    if (entry.opens) {
      // ASSERT rather than EXPECT, so that the value is never read from a result that holds an
      // error.
      ASSERT_TRUE(opened) << entry.address;
      EXPECT_EQ(*opened, entry.address);
    } else {
      // ASSERT, so that error() is only read from a result that actually failed.
      ASSERT_FALSE(opened) << entry.address;
      EXPECT_EQ(opened.error().text, "Refused to open \"" + entry.address +
                                         "\": only http, https, mailto and tel addresses may be "
                                         "opened");
    }
  }
}

}  // namespace
}  // namespace ornifen::host
