// The real window under Xvfb: the program itself (start-up order, window, page from the
// binary, exit statuses) and the window probe (command bridge, access check, plug-ins, page
// scripts). The CTest entry runs this binary inside xvfb-run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "assets/asset_store.h"
#include "child_process.h"

namespace ornifen::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// Returns an empty string for an unset variable, so commands built from ORNIFEN_PROGRAM and the
// other helper paths never receive a null pointer.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

fs::path fresh_folder() {
  // mkdtemp rewrites the trailing six X characters in place, which is why the pattern sits in a
  // mutable string and its data() is passed; each test gets its own new folder to use as HOME.
  std::string pattern = (fs::temp_directory_path() / "ornifen-window-XXXXXX").string();
  return mkdtemp(pattern.data());
}

// Creates the parent folders first, so deep paths such as share/applications/... can be written
// into an empty root; the temporary stream is flushed and closed at the end of the statement.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Reads the whole file; a file that does not exist yet gives an empty text, which the polling loop
// below treats as no address recorded so far.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The visible top-level window titled exactly "ornifen", waiting up to `timeout`.
std::string find_window(std::chrono::milliseconds timeout) {
  // Polls every 100 ms; the do-while searches at least once, so find_window(0ms) means "is there
  // such a window right now".
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    // xdotool reads --name as a pattern, and the anchors keep titles that only contain "ornifen"
    // from matching.
    std::string id = capture("xdotool search --onlyvisible --name '^ornifen$' 2>/dev/null");
    // Several matching windows print several ids, one per line; only the first is kept.
    id = id.substr(0, id.find('\n'));
    if (!id.empty()) return id;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return "";
}

// Pulls the number after "Key:" in xwininfo output, so "Width: 800" gives 800; an absent key gives
// -1, so the comparison fails with the output shown rather than stoi throwing.
int geometry_value(const std::string& info, const std::string& key) {
  std::smatch match;
  if (!std::regex_search(info, match, std::regex(key + ":\\s+(\\d+)"))) return -1;
  return std::stoi(match[1]);
}

// Binding to port 0 on loopback lets the kernel pick a free port, which getsockname reads back
// before the socket is closed and the number is handed to the inspector server.
int free_port() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  close(probe);
  return ntohs(address.sin_port);
}

// Sends an HTTP/1.0 request so the server closes the connection after answering, and reads until
// recv returns 0 or an error; the reply keeps its headers and is empty when nothing listens yet,
// which lets callers simply retry.
std::string http_get(int port, const std::string& path) {
  const int connection = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string reply;
  if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (send(connection, request.data(), request.size(), 0) > 0) {
      char chunk[4096];
      ssize_t got;
      while ((got = recv(connection, chunk, sizeof chunk, 0)) > 0) reply.append(chunk, got);
    }
  }
  close(connection);
  return reply;
}

// The page shell's document title as the store holds it; empty when the store has no shell.
std::string stored_page_title() {
  // Reads /index.html from the asset store compiled into this test binary, so the expected title
  // follows the page shell without being written into the test.
  const auto shell = assets::embedded_asset_store().read_asset("/index.html");
  if (!shell) return "";
  const std::string text(shell->begin(), shell->end());
  std::smatch match;
  if (!std::regex_search(text, match, std::regex("<title>([^<]*)</title>"))) return "";
  return match[1];
}

TEST(ProgramWindow, FirstStartShowsTheWindowAfterTheSetUpAndClosesWithStatusZero) {
  // A fresh HOME gives a first start: no database exists, so the set-up has to create it.
  const fs::path home = fresh_folder();
  const int inspector_port = free_port();
  ChildProcess program(
      {env("ORNIFEN_PROGRAM")},
      {{"HOME", home.string()},
       {"XDG_DATA_HOME", ""},
       {"WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:" + std::to_string(inspector_port)}},
      (home / "stderr.txt").string());
  ASSERT_TRUE(program.started());

  // The set-up's lines come first, then the window, then the periodic line.
  std::vector<std::string> lines;
  // Collects the lines printed before the periodic marker; up to 60 s is allowed for the first
  // start.
  ASSERT_TRUE(program.read_until("Running periodic task...", 60s, lines))
      << "stderr: " << program.standard_error();
  EXPECT_EQ(lines.front(), "database file created");
  // Exactly two lines precede the periodic one, the first being the database notice.
  EXPECT_EQ(lines.size(), 2u);
  const std::string window = find_window(10s);
  ASSERT_FALSE(window.empty()) << "no window titled ornifen";
  EXPECT_TRUE(fs::is_regular_file(home / ".local/share/com.ornifen.dev/db.sqlite"));

  // xwininfo reports the window geometry, which must be 800 by 600.
  const std::string info = capture("xwininfo -id " + window);
  EXPECT_EQ(geometry_value(info, "Width"), 800) << info;
  EXPECT_EQ(geometry_value(info, "Height"), 600) << info;
  // xdotool ends the name with a newline, hence the expected "ornifen\n".
  EXPECT_EQ(capture("xdotool getwindowname " + window), "ornifen\n");
  // The window must carry a _NET_WM_ICON property containing a 16 by 16 image.
  EXPECT_NE(capture("xprop -id " + window + " _NET_WM_ICON").find("Icon (16 x 16)"),
            std::string::npos);

  // The web view shows the page the host served from the binary under the app's origin.
  const std::string expected_title = stored_page_title();
  std::string listing;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Polls the inspector listing for up to 20 s, every 200 ms, until one entry shows the expected
  // title directly followed by the app's root address; after the deadline the checks below report
  // the last listing seen.
  do {
    listing = http_get(inspector_port, "/");
    if (listing.find("<div class=\"targetname\">" + expected_title +
                     "</div>"
                     "<div class=\"targeturl\">ornifen://localhost/</div>") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(200ms);
  } while (std::chrono::steady_clock::now() < deadline);
  EXPECT_NE(listing.find("ornifen://localhost/<"), std::string::npos) << listing;
  EXPECT_NE(listing.find("<div class=\"targetname\">" + expected_title + "</div>"),
            std::string::npos)
      << listing;

  // The helper named by ORNIFEN_REQUEST_CLOSE asks the window to close, and the program must then
  // exit with status 0 within 10 s.
  capture(env("ORNIFEN_REQUEST_CLOSE") + " " + window);
  EXPECT_EQ(program.wait(10s), 0) << program.standard_error();
  // The folder is removed only when the test reaches its end; a failed ASSERT returns earlier and
  // leaves it behind.
  fs::remove_all(home);
}

TEST(ProgramWindow, APeriodicLineThatCannotBeWrittenEndsOnlyThePeriodicTask) {
  const fs::path home = fresh_folder();
  ChildProcess program({env("ORNIFEN_PROGRAM")}, {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}},
                       (home / "stderr.txt").string());
  std::vector<std::string> lines;
  ASSERT_TRUE(program.read_until("Running periodic task...", 60s, lines));
  const std::string window = find_window(10s);
  ASSERT_FALSE(window.empty());

  // The next line, ten seconds on, meets a pipe whose reader has gone.
  program.close_standard_output();
  // Waits up to 20 s, covering the ten-second gap to the next periodic line, for the stop notice
  // to appear on standard error.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (program.standard_error().find("The periodic task stopped") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_NE(program.standard_error().find("The periodic task stopped: its line could not be "
                                          "written: Broken pipe"),
            std::string::npos)
      << program.standard_error();
  // A zero-length wait that yields nothing means the process is still running, so the failed write
  // ended only the periodic task.
  EXPECT_FALSE(program.wait(0ms)) << "the program ended with the periodic task";

  capture(env("ORNIFEN_REQUEST_CLOSE") + " " + window);
  EXPECT_EQ(program.wait(10s), 0) << program.standard_error();
  fs::remove_all(home);
}

TEST(ProgramWindow, AQuitRequestOfTheSystemEndsTheLoopWithStatusZero) {
  const fs::path home = fresh_folder();
  ChildProcess program({env("ORNIFEN_PROGRAM")}, {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}},
                       (home / "stderr.txt").string());
  std::vector<std::string> lines;
  ASSERT_TRUE(program.read_until("Running periodic task...", 60s, lines));
  // SIGTERM is the system's quit request; the program must leave its loop and exit with 0 rather
  // than die from the signal.
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.wait(10s), 0) << program.standard_error();
  fs::remove_all(home);
}

TEST(ProgramWindow, StartedWithoutStandardStreamsItBehavesTheSame) {
  const fs::path home = fresh_folder();
  // The shell closes descriptors 0, 1 and 2 and then execs the program, passed as $0, so the
  // program starts with no standard streams and keeps the shell's pid.
  ChildProcess program({"/bin/sh", "-c", "exec \"$0\" <&- >&- 2>&-", env("ORNIFEN_PROGRAM")},
                       {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}},
                       (home / "stderr.txt").string());
  // With no periodic line to wait for, the window itself is the sign of a finished start-up, so
  // the full 60 s is given here.
  const std::string window = find_window(60s);
  ASSERT_FALSE(window.empty());
  // The missing streams lead to the null device, so the program's lines go nowhere rather
  // than into whatever file or connection would otherwise have taken their place.
  for (int stream : {0, 1, 2}) {
    const fs::path link =
        "/proc/" + std::to_string(program.pid()) + "/fd/" + std::to_string(stream);
    // Each of the three descriptors must now be a link to /dev/null, showing that the program
    // reopened them itself.
    EXPECT_EQ(fs::read_symlink(link), "/dev/null") << stream;
  }
  // After a second the program must still be running, so writing its lines to the null device did
  // not end it.
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(program.wait(0ms));
  capture(env("ORNIFEN_REQUEST_CLOSE") + " " + window);
  EXPECT_EQ(program.wait(10s), 0);
  fs::remove_all(home);
}

TEST(ProgramWindow, WithoutADisplayTheApplicationCannotBeBuiltAndEndsWith101) {
  const fs::path home = fresh_folder();
  // Empty DISPLAY and WAYLAND_DISPLAY leave GTK no display to open, so the program must exit with
  // 101 and the initialisation message.
  ChildProcess program({env("ORNIFEN_PROGRAM")},
                       {{"HOME", home.string()}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                       (home / "stderr.txt").string());
  EXPECT_EQ(program.wait(30s), 101);
  EXPECT_NE(program.standard_error().find("error while running the application: GTK could not "
                                          "be initialised: cannot open the display\n"),
            std::string::npos)
      << program.standard_error();
  // Building comes before the database set-up.
  EXPECT_FALSE(fs::exists(home / ".local/share/com.ornifen.dev"));
  fs::remove_all(home);
}

TEST(ProgramWindow, ADataFolderThatIsAFileEndsTheStartUpWith101AndNoWindow) {
  const fs::path home = fresh_folder();
  // A regular file at the data folder's path blocks its creation, so the database set-up fails
  // before any window is built.
  write_file(home / ".local/share/com.ornifen.dev", "not a folder");
  ChildProcess program({env("ORNIFEN_PROGRAM")}, {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}},
                       (home / "stderr.txt").string());
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.wait(30s), 101);
  std::vector<std::string> lines;
  // The program has already ended, so no periodic line can follow within the second allowed.
  EXPECT_FALSE(program.read_until("Running periodic task...", 1s, lines));
  EXPECT_FALSE(program.standard_error().empty());
  // A single check with no waiting: no window titled ornifen may exist.
  EXPECT_EQ(find_window(0ms), "");
  fs::remove_all(home);
}

// The probe's desktop: a stand-in web browser that records the addresses it is asked to
// open, registered as the handler of http and https addresses.
struct ProbeDesktop {
  // Members are initialised in declaration order, so root exists before opened is derived from it.
  fs::path root = fresh_folder();
  fs::path opened = root / "opened.txt";

  ProbeDesktop() {
    const fs::path browser = root / "record-address";
    // The script appends its first argument, one address per line, to opened.txt; owner_all then
    // makes it executable.
    write_file(browser, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    fs::permissions(browser, fs::perms::owner_all);
    // The %u in Exec passes the address as the script's first argument, and MimeType registers it
    // for the http and https schemes.
    write_file(root / "share/applications/probe-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Probe browser\nExec=" + browser.string() +
                   " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    // mimeapps.list names that entry as the default for both schemes.
    write_file(root / "config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/http=probe-browser.desktop\n"
               "x-scheme-handler/https=probe-browser.desktop\n");
  }
  // Removing root also removes the watcher's and the probe's standard error files, which live
  // inside it.
  ~ProbeDesktop() { fs::remove_all(root); }

  // HOME and the two XDG folders point into root, so the probe's desktop looks up its handlers
  // here and not in the user's settings.
  std::map<std::string, std::string> environment() const {
    return {{"HOME", root.string()},
            {"XDG_DATA_HOME", (root / "share").string()},
            {"XDG_CONFIG_HOME", (root / "config").string()}};
  }
};

// The next request to maximise or restore a window that the watcher saw, or "" when none
// comes within `timeout`; other state requests (focus, visibility) are skipped.
std::string next_maximise_request(ChildProcess& watcher, std::chrono::milliseconds timeout) {
  // Each read gets only the time left until one shared deadline, so the whole call never waits
  // longer than `timeout`.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    const auto line = watcher.read_line(std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()));
    // No line before the deadline, or the watcher ending its output, ends the search with "".
    if (!line) break;
    if (line->find("MAXIMIZED") != std::string::npos) return *line;
  }
  return "";
}

// Builds the {"settled", "value"} pair that the probe's report holds for each call it made.
json outcome(const std::string& settled, json value) {
  return {{"settled", settled}, {"value", std::move(value)}};
}

TEST(ProbeWindow, TheCommandBridgeThePlugInsAndThePageScripts) {
  ProbeDesktop desktop;
  // The watcher is started first and must print "ready" before the probe starts, so that the
  // probe's own maximise request is seen.
  ChildProcess watcher({env("ORNIFEN_WATCH_STATE")}, {}, (desktop.root / "watcher.txt").string());
  ASSERT_EQ(watcher.read_line(10s), "ready");

  ChildProcess probe({env("ORNIFEN_WINDOW_PROBE")}, desktop.environment(),
                     (desktop.root / "stderr.txt").string());
  std::vector<std::string> lines;
  // The probe prints its results as a single line of JSON after the "report " prefix, whose seven
  // characters are cut off before parsing.
  const auto report_line = probe.read_until("report ", 60s, lines);
  ASSERT_TRUE(report_line) << "stderr: " << probe.standard_error();
  const json report = json::parse(report_line->substr(7));

  EXPECT_EQ(report["bridge_ready"], true);
  EXPECT_EQ(report["location"], "ornifen://localhost/");

  const json results = report["results"];
  // Among the cases, "capital P" shows that plug-in names are matched case-sensitively, and
  // "note_select with a blank" shows that a trailing blank stays in the name, hence the two spaces
  // in its text.
  const std::vector<std::pair<std::string, json>> expected = {
      {"echo", outcome("resolved", {{"list", {1, 2.5, nullptr, true}}, {"text", "café 😀"}})},
      {"echo without args", outcome("resolved", json::object())},
      {"fail", outcome("rejected", "the probe's failure text, with \"quotes\"")},
      {"bytes", outcome("resolved", {1, 2, 255})},
      {"unknown", outcome("rejected", "Command no_such_command not found")},
      {"capital P", outcome("rejected", "Command Plugin:window|title not found")},
      {"refused", outcome("rejected", "Command plugin:window|set_title not allowed by ACL")},
      {"start_dragging",
       outcome("rejected", "Command plugin:window|start_dragging not allowed by ACL")},
      {"granted, not implemented",
       outcome("rejected", "Command plugin:window|title is not implemented by this program")},
      {"unknown family", outcome("rejected", "Command plugin:nothing|here not allowed by ACL")},
      {"toggle maximize", outcome("resolved", nullptr)},
      {"open file", outcome("rejected",
                            "Refused to open \"file:///etc/passwd\": only http, https, mailto and "
                            "tel addresses may be opened")},
      {"open javascript",
       outcome("rejected",
               "Refused to open \"javascript:alert(1)\": only http, https, mailto "
               "and tel addresses may be opened")},
      {"open without path", outcome("rejected",
                                    "invalid args `path` for command `open`: command open missing "
                                    "required key path")},
      {"open web", outcome("resolved", nullptr)},
      {"shell execute", outcome("rejected", "Command plugin:shell|execute not allowed by ACL")},
      {"note_select with a blank", outcome("rejected", "Command note_select  not found")},
      {"note_delete id true",
       outcome("rejected",
               "invalid args `id` for command `note_delete`: invalid type: boolean "
               "`true`, expected i32")},
      {"note_delete bytes",
       outcome("rejected",
               "invalid args `id` for command `note_delete`: command note_delete "
               "expected a value for key id but the IPC call used a bytes payload")},
      {"note_delete of no note", outcome("resolved", 0)},
  };
  // Each named result must equal its outcome exactly, both the settled state and the value.
  for (const auto& [name, want] : expected) EXPECT_EQ(results[name], want) << name;
  // The application's own commands answer through the same bridge: note_select's reply is
  // the JSON text of the notes, here the two seeded ones.
  ASSERT_EQ(results["note_select"]["settled"], "resolved");
  ASSERT_TRUE(results["note_select"]["value"].is_string());
  const json notes = json::parse(results["note_select"]["value"].get<std::string>());
  EXPECT_EQ(notes.size(), 2u);
  // Exactly the table's calls plus note_select, so an extra or a missing call is reported.
  EXPECT_EQ(results.size(), expected.size() + 1);
  // The quick call must settle before the slow one that was issued alongside it.
  EXPECT_EQ(report["order"], json({"quick", "slow"}));
  // The large replies, more than a megabyte each: texts, a rejection, JSON, and a text that is
  // not UTF-8 (its stray byte replaced, as with a small one).
  const json same_text = {{"settled", "resolved"}, {"same", true}};
  // 1 << 20 is 1,048,576 bytes, so each large reply exceeds one mebibyte.
  EXPECT_GT(report["large"]["bytes"], 1 << 20);
  EXPECT_EQ(report["large"]["text"], same_text);
  EXPECT_EQ(report["large"]["failure"], json({{"settled", "rejected"}, {"same", true}}));
  EXPECT_EQ(report["large"]["json"], same_text);
  EXPECT_EQ(report["large"]["not UTF-8"], same_text);

  // The page's own files come from the app scheme: percent escapes decoded, unknown paths
  // answered with the page shell.
  EXPECT_EQ(report["files"]["escaped"]["status"], 200);
  // The escaped request must come back as the decoded file's contents.
  EXPECT_EQ(report["files"]["escaped"]["text"], "{\"name\":\"Night Owl (dark)\"}\n");
  EXPECT_EQ(report["files"]["route"]["status"], 200);
  // An unknown route is answered with the page shell, whose text begins with the 15 characters
  // "<!doctype html>".
  EXPECT_EQ(report["files"]["route"]["text"].get<std::string>().substr(0, 15), "<!doctype html>");
  EXPECT_NE(report["files"]["route"]["type"].get<std::string>().find("text/html"),
            std::string::npos);

  // The direct call and the target="_blank" web link reached the desktop's handler; the ftp
  // link did not.
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  std::string opened;
  // Polls for up to 15 s until two addresses, each ending in a newline, have been recorded.
  do {
    opened = read_file(desktop.opened);
    if (std::count(opened.begin(), opened.end(), '\n') >= 2) break;
    std::this_thread::sleep_for(100ms);
  } while (std::chrono::steady_clock::now() < deadline);
  std::vector<std::string> addresses;
  std::istringstream lines_of(opened);
  for (std::string line; std::getline(lines_of, line);) addresses.push_back(line);
  // Sorted because the two openings may reach the handler in either order.
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::string>{"https://example.com/direct",
                                                 "https://example.com/from-link?x=1"}));

  // A double click on the drag region asks the window manager to maximise the window (the
  // direct call above asked once already).
  const std::string window = find_window(10s);
  ASSERT_FALSE(window.empty());
  // The state request that the watcher prints for a maximise of both axes.
  const std::string maximise =
      "_NET_WM_STATE add _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ";
  // The first such request comes from the probe's own "toggle maximize" call.
  EXPECT_EQ(next_maximise_request(watcher, 5s), maximise);
  // Two clicks 100 ms apart at 300,40 in window coordinates, inside the drag region.
  capture("xdotool mousemove --window " + window + " 300 40 click --repeat 2 --delay 100 1");
  EXPECT_EQ(next_maximise_request(watcher, 10s), maximise)
      << "the double click on the drag region asked for nothing";
  // A double click outside the region asks nothing.
  capture("xdotool mousemove --window " + window + " 300 300 click --repeat 2 --delay 100 1");
  // Only 2 s are given, since no request is expected from a click at 300,300.
  EXPECT_EQ(next_maximise_request(watcher, 2s), "");

  capture(env("ORNIFEN_REQUEST_CLOSE") + " " + window);
  // Closing the window must end the probe with status 0.
  EXPECT_EQ(probe.wait(10s), 0) << probe.standard_error();
}

}  // namespace
}  // namespace ornifen::testing
