// Which addresses the shell plug-in's `open` lets through to the desktop.
#include <gtest/gtest.h>

#include "host/shell_plugin.h"

namespace ornifen::host {
namespace {

TEST(ShellOpen, OpensOnlyWebMailAndPhoneAddresses) {
  for (const char* address :
       {"https://example.com/", "http://example.com/a?b=c#d", "HTTPS://EXAMPLE.COM",
        "mailto:someone@example.com", "tel:+4930123456", "MailTo:x@example.com"}) {
    auto opened = openable_address(address);
    ASSERT_TRUE(opened) << address;
    EXPECT_EQ(*opened, address);
  }
  for (const char* address :
       {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/", "ornifen://localhost/",
        "data:text/html,hi", "/usr/bin/xterm", "example.com", "", "https:", "https:example.com",
        "mailto:", "https://example.com/a b", "https://example.com/\n", "smb://server/share",
        "httpx://example.com"}) {
    auto opened = openable_address(address);
    ASSERT_FALSE(opened) << address;
    EXPECT_EQ(opened.error().text, std::string("Refused to open \"") + address +
                                       "\": only http, https, mailto and tel addresses may be "
                                       "opened");
  }
}

}  // namespace
}  // namespace ornifen::host
