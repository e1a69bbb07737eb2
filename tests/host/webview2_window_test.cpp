// The WebView2 backend's window driven through a fake environment of the tests' own: the
// objects the SDK would make (environment, controller, web view, settings, event arguments)
// implement the SDK's real interfaces; what the backend does not call answers E_NOTIMPL. Runs
// under Wine with a display, since the backend makes a real Win32 window.
#include "host/webview2_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "acl/command_permissions.h"
#include "config/app_config.h"
#include "fake_command_host.h"
#include "host/page_scripts.h"
#include "host/webview2_environment.h"
#include "platform/wide_text.h"
#include "webview2_stubs.h"

namespace ornifen::testing {
// The table that the fixture's asset store and the failing-environment test's store are built
// from; the theme file answered at the app origin is looked up in it.
const assets::AssetTable& webview2_asset_table();
}

namespace ornifen::host {
namespace {

using bridge::Json;
using namespace ornifen::testing;

// COM out-strings must be allocated with CoTaskMemAlloc so that the backend can free them with
// CoTaskMemFree; the copy takes size + 1 characters so that the terminating zero is included.
LPWSTR co_string(const std::string& text) {
  const std::wstring wide = platform::wide_from_utf8(text);
  auto* copy = static_cast<LPWSTR>(::CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, copy);
  return copy;
}

// Strings the backend hands to the fakes are recorded as UTF-8 so that the tests can compare them
// with plain std::string literals.
std::string utf8(LPCWSTR wide) { return platform::utf8_from_wide(wide); }

// Keeps one reference to each fake for the test's whole length.
template <class T>
T* keep(std::vector<com::Ref<IUnknown>>& kept, T* object) {
  // adopt takes the reference the object came with instead of adding one, so each fake lives until
  // kept is destroyed, and the returned raw pointer owns nothing.
  kept.push_back(com::Ref<IUnknown>::adopt(object));
  return object;
}

// Only the dev-tools and zoom switches are recorded; both start TRUE so that the first test proves
// the backend turned them off. The other two setters accept and ignore their value.
class FakeSettings final : public ICoreWebView2SettingsStub {
 public:
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) override {
    dev_tools = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) override {
    zoom_control = enabled;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL) override { return S_OK; }
  BOOL dev_tools = TRUE;
  BOOL zoom_control = TRUE;
};

// Records what the backend asks of the web view (navigations, injected scripts, request filters,
// posted replies) and holds each event handler it registers, so that a test raises an event by
// calling Invoke on the stored handler. Registration tokens are left untouched.
class FakeWebView final : public ICoreWebView2_4Stub {
 public:
  explicit FakeWebView(FakeSettings* fake_settings) : settings(fake_settings) {}

  // The out-parameter gives the caller a reference of its own, hence the AddRef; the settings
  // object itself stays owned by the fixture's kept list.
  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override {
    settings->AddRef();
    *out = settings;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    navigated.push_back(utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) override {
    scripts.push_back(utf8(script));
    // The completion runs before the call returns, with a made-up script id, so the backend's
    // completion code runs synchronously.
    if (done != nullptr) done->Invoke(S_OK, L"script-1");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
      const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    filters.push_back(utf8(uri));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* handler, EventRegistrationToken*) override {
    // share adds a reference of its own, since the backend keeps its own reference to the handler
    // too.
    resource_requested = com::Ref<ICoreWebView2WebResourceRequestedEventHandler>::share(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
      ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken*) override {
    message_received = com::Ref<ICoreWebView2WebMessageReceivedEventHandler>::share(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* handler, EventRegistrationToken*) override {
    navigation_starting = com::Ref<ICoreWebView2NavigationStartingEventHandler>::share(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(
      ICoreWebView2NewWindowRequestedEventHandler* handler, EventRegistrationToken*) override {
    new_window_requested = com::Ref<ICoreWebView2NewWindowRequestedEventHandler>::share(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE add_DownloadStarting(ICoreWebView2DownloadStartingEventHandler* handler,
                                                 EventRegistrationToken*) override {
    download_starting = com::Ref<ICoreWebView2DownloadStartingEventHandler>::share(handler);
    return S_OK;
  }
  // Every reply the backend sends to the page lands here in order; the fixture's post() reads the
  // entries that were added after its own call.
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    posted.push_back(utf8(json));
    return S_OK;
  }

  FakeSettings* settings;
  std::vector<std::string> navigated, scripts, filters, posted;
  com::Ref<ICoreWebView2WebResourceRequestedEventHandler> resource_requested;
  com::Ref<ICoreWebView2WebMessageReceivedEventHandler> message_received;
  com::Ref<ICoreWebView2NavigationStartingEventHandler> navigation_starting;
  com::Ref<ICoreWebView2NewWindowRequestedEventHandler> new_window_requested;
  com::Ref<ICoreWebView2DownloadStartingEventHandler> download_starting;
};

// Hands out the one fake web view, records the bounds the backend gives it and counts Close calls;
// the first test expects exactly one close once the window is destroyed.
class FakeController final : public ICoreWebView2ControllerStub {
 public:
  explicit FakeController(FakeWebView* view) : web_view(view) {}
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override {
    web_view->AddRef();
    *out = web_view;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override {
    bounds = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override {
    ++closes;
    return S_OK;
  }
  FakeWebView* web_view;
  RECT bounds{};
  int closes = 0;
};

// The response the backend built through the environment: its stream, status and raw header text,
// kept for the tests to inspect.
class FakeResponse final : public ICoreWebView2WebResourceResponseStub {
 public:
  FakeResponse(IStream* stream, int status_code, std::string header_text)
      : content(com::Ref<IStream>::share(stream)), status(status_code), headers(header_text) {}

  // Seeks to the start before reading, so the body can be read more than once wherever the backend
  // left the stream position; it reads 4096-byte chunks until Read fails or returns zero bytes,
  // and gives an empty string when there is no stream.
  std::string body() const {
    std::string bytes;
    if (!content) return bytes;
    LARGE_INTEGER start{};
    content->Seek(start, STREAM_SEEK_SET, nullptr);
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0) {
      bytes.append(buffer, read);
    }
    return bytes;
  }

  com::Ref<IStream> content;
  int status;
  std::string headers;
};

// Completes controller creation synchronously with the one fake controller and records the parent
// window, so the first test can check that the controller was made inside the backend's own
// window.
class FakeEnvironment final : public ICoreWebView2EnvironmentStub {
 public:
  explicit FakeEnvironment(FakeController* fake_controller) : controller(fake_controller) {}
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) override {
    parent_window = parent;
    return done->Invoke(S_OK, controller);
  }
  // The new response's first reference goes to the caller through out; the reason phrase is
  // ignored, and the headers are kept as UTF-8 text.
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override {
    *out = new FakeResponse(content, status, utf8(headers));
    return S_OK;
  }
  FakeController* controller;
  HWND parent_window = nullptr;
};

class FakeRequest final : public ICoreWebView2WebResourceRequestStub {
 public:
  explicit FakeRequest(std::string address) : uri(std::move(address)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    *out = co_string(uri);
    return S_OK;
  }
  std::string uri;
};

// Holds one reference to its request, released in the destructor. The response the backend sets is
// kept; it stays empty when the backend leaves the request to the engine.
class FakeResourceArgs final : public ICoreWebView2WebResourceRequestedEventArgsStub {
 public:
  explicit FakeResourceArgs(std::string uri) : request(new FakeRequest(std::move(uri))) {}
  ~FakeResourceArgs() override { request->Release(); }
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    request->AddRef();
    *out = request;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* value) override {
    response = com::Ref<ICoreWebView2WebResourceResponse>::share(value);
    return S_OK;
  }
  FakeRequest* request;
  com::Ref<ICoreWebView2WebResourceResponse> response;
};

// A message as the page at source would post it; the JSON text is handed out unchanged.
class FakeMessageArgs final : public ICoreWebView2WebMessageReceivedEventArgsStub {
 public:
  FakeMessageArgs(std::string source_uri, std::string message)
      : source(std::move(source_uri)), json(std::move(message)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    *out = co_string(source);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* out) override {
    *out = co_string(json);
    return S_OK;
  }
  std::string source, json;
};

// cancel starts FALSE, so a navigation counts as refused only when the backend explicitly sets it
// TRUE.
class FakeNavigationArgs final : public ICoreWebView2NavigationStartingEventArgsStub {
 public:
  explicit FakeNavigationArgs(std::string address) : uri(std::move(address)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    *out = co_string(uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  std::string uri;
  BOOL cancel = FALSE;
};

// Records whether the backend marked the new-window request as handled.
class FakeNewWindowArgs final : public ICoreWebView2NewWindowRequestedEventArgsStub {
 public:
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  BOOL handled = FALSE;
};

// Records the backend's cancel and handled settings for a download.
class FakeDownloadArgs final : public ICoreWebView2DownloadStartingEventArgsStub {
 public:
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  BOOL cancel = FALSE;
  BOOL handled = FALSE;
};

// Runs the thread's messages until `done` holds or `limit` has passed.
template <class Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  // The deadline is fixed once, so a steady stream of messages cannot push the give-up time
  // further out.
  const auto give_up = std::chrono::steady_clock::now() + limit;
  MSG message;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    // PeekMessage never blocks; when the queue is empty, the loop sleeps a millisecond instead of
    // spinning. A false result is left for the caller's later checks on what was posted.
    if (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    } else {
      ::Sleep(1);
    }
  }
  return true;
}

// The envelope the relay script posts: relayId lets a reply find its call, and message carries the
// call's JSON as a string, not as a nested object.
std::string call_message(int relay_id, const std::string& call_text) {
  return Json{{"relayId", relay_id}, {"message", call_text}}.dump();
}

// Builds the fakes in the order each needs the one before it (settings, web view, controller,
// environment), routes environment creation to the fake, then creates the real window. Every fake
// completes synchronously, and the tests raise web-view events right after creation without
// pumping messages first.
class WebView2WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_ = keep(kept_, new FakeSettings);
    web_view_ = keep(kept_, new FakeWebView(settings_));
    controller_ = keep(kept_, new FakeController(web_view_));
    environment_ = keep(kept_, new FakeEnvironment(controller_));
    // The lambda records the folder it was given, so the first test can check that the user-data
    // folder passed to create reaches environment creation unchanged.
    use_environment_creator(
        [this](const std::wstring& folder,
               ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) -> HRESULT {
          user_data_folder_ = folder;
          return done->Invoke(S_OK, environment_);
        });
    // The page scripts are the command bridge followed by two marker scripts, so the first test
    // can check their order; the close callback only counts how many times it ran.
    auto window = WebView2Window::create(
        {&config::app_config().window_settings.front(),
         &icon_,
         {command_bridge_script(), "window.pageScriptOne = 1;", "window.pageScriptTwo = 2;"},
         &router_,
         [this] { ++closed_; },
         &store_,
         L"C:\\ornifen-test\\EBWebView"});
    // If creation fails, SetUp stops here and window_ stays null, which TearDown checks for.
    ASSERT_TRUE(window) << window.error().text;
    window_ = std::move(*window);
  }

  void TearDown() override {
    // Wine's X11 driver takes two seconds to destroy a shown window: the windows stay until
    // the test program ends (their closing is tested once).
    if (window_ && window_->handle() != nullptr) window_.release();
    // Restores the real creator, so the lambda, which captures this fixture, is never called after
    // the fixture is gone.
    use_environment_creator(loader_environment_creator());
  }

  // Raises WebResourceRequested as the engine would; a null response on the returned arguments
  // means the backend left the request to the engine.
  com::Ref<FakeResourceArgs> request(const std::string& uri) {
    auto args = com::Ref<FakeResourceArgs>::adopt(new FakeResourceArgs(uri));
    EXPECT_EQ(web_view_->resource_requested->Invoke(web_view_, args.get()), S_OK);
    return args;
  }

  // Posts `message` as the page at `source` would and returns every reply the page got back
  // for it, once the replies have had time to come.
  std::vector<Json> post(const std::string& source, const std::string& message,
                         bool answered = true) {
    // Counting the replies already posted lets the function return only those that answer this
    // message.
    const std::size_t before = web_view_->posted.size();
    auto args = com::Ref<FakeMessageArgs>::adopt(new FakeMessageArgs(source, message));
    EXPECT_EQ(web_view_->message_received->Invoke(web_view_, args.get()), S_OK);
    // With answered false there is no first reply to wait for, only the short wait below.
    if (answered) pump_until([&] { return web_view_->posted.size() > before; });
    // A second answer would be posted right behind the first.
    pump_until([] { return false; }, std::chrono::milliseconds(100));
    std::vector<Json> replies;
    // Each posted reply is parsed as JSON; a post that is not valid JSON makes Json::parse throw
    // and the test fail.
    for (std::size_t i = before; i < web_view_->posted.size(); ++i) {
      replies.push_back(Json::parse(web_view_->posted[i]));
    }
    return replies;
  }

  // Declared first, so it is destroyed last: a window that was not released is destroyed (window_
  // is declared last) while the fakes it points at are still alive.
  std::vector<com::Ref<IUnknown>> kept_;
  FakeSettings* settings_ = nullptr;
  FakeWebView* web_view_ = nullptr;
  FakeController* controller_ = nullptr;
  FakeEnvironment* environment_ = nullptr;
  std::wstring user_data_folder_;
  config::WindowIcon icon_;
  assets::AssetStore store_{webview2_asset_table()};
  FakeCommandHost host_;
  std::vector<std::string> handled_;
  std::string large_reply_;
  // The access check comes from the compiled-in permissions. The handler records every name it
  // sees, answers note_select twice and note_large with large_reply_, and returns false for any
  // other name so that the router answers "not found" itself. host_ is declared before the router,
  // so it exists when the router takes it.
  CommandRouter router_{acl::AccessCheck(acl::build_command_permissions()),
                        {},
                        [this](bridge::CommandHost&, bridge::CommandRequest& request) {
                          handled_.push_back(request.name);
                          if (request.name == "note_select") {
                            request.reply(true, bridge::ReplyValue::json_text(R"([{"id":1}])"));
                            // Only the first reply may reach the page; the test of one answer per
                            // call relies on this second attempt being dropped.
                            request.reply(false, "a second answer never reaches the page");
                            return true;
                          }
                          if (request.name == "note_large") {
                            request.reply(true, large_reply_);
                            return true;
                          }
                          return false;
                        },
                        host_};
  int closed_ = 0;
  std::unique_ptr<WebView2Window> window_;
};

TEST_F(WebView2WindowTest, MakesTheWindowFromItsSettingsAndTheProductsWebView) {
  HWND window = window_->handle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(environment_->parent_window, window);
  EXPECT_EQ(user_data_folder_, L"C:\\ornifen-test\\EBWebView");
  wchar_t title[64] = {};
  ::GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"ornifen");
  RECT client;
  ::GetClientRect(window, &client);
  // GetDpiForWindow gives 0 when it cannot tell, and 96 then stands for no scaling. At 144 dpi the
  // expected client area is 800 * 144 / 96 = 1200 by 600 * 144 / 96 = 900; multiplying before
  // dividing keeps the integer result exact.
  const UINT dpi = ::GetDpiForWindow(window) != 0 ? ::GetDpiForWindow(window) : 96;
  EXPECT_EQ(client.right - client.left, static_cast<LONG>(800 * dpi / 96));
  EXPECT_EQ(client.bottom - client.top, static_cast<LONG>(600 * dpi / 96));
  // The controller's bounds must end where the client area ends, so the web view fills the whole
  // window.
  EXPECT_EQ(controller_->bounds.right, client.right);
  EXPECT_EQ(controller_->bounds.bottom, client.bottom);
  const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
  for (LONG_PTR wanted : {WS_THICKFRAME, WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_SYSMENU}) {
    EXPECT_NE(style & wanted, 0) << std::hex << wanted;
  }
  EXPECT_TRUE(window_->is_resizable());
  EXPECT_TRUE(::IsWindowVisible(window));

  EXPECT_EQ(settings_->dev_tools, FALSE);
  EXPECT_EQ(settings_->zoom_control, FALSE);
  // The page starts at the app origin's root, and a single wildcard filter sends every request
  // under that origin to the backend.
  EXPECT_EQ(web_view_->navigated, std::vector<std::string>{"https://ornifen.localhost/"});
  EXPECT_EQ(web_view_->filters, std::vector<std::string>{"https://ornifen.localhost/*"});

  // The bridge, its relay and the page scripts go in once, as one script, in their order.
  ASSERT_EQ(web_view_->scripts.size(), 1u);
  const std::string& script = web_view_->scripts.front();
  const auto relay = script.find("window.chrome.webview");
  const auto bridge = script.find("__ornifen__");
  const auto first = script.find("window.pageScriptOne");
  const auto second = script.find("window.pageScriptTwo");
  ASSERT_NE(relay, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(relay, bridge);
  EXPECT_LT(bridge, first);
  EXPECT_LT(first, second);
  // The script must begin with this guard, so only the top-level document of the app origin runs
  // the bridge; frames and other origins skip it.
  EXPECT_EQ(script.find("if (window === window.top && window.location.origin === "
                        "'https://ornifen.localhost')"),
            0u);

  ::DestroyWindow(window);
  // Destroying the window must run the close callback and close the controller exactly once each.
  EXPECT_EQ(closed_, 1);
  EXPECT_EQ(controller_->closes, 1);
}

TEST_F(WebView2WindowTest, AnswersTheAppOriginFromTheAssetStore) {
  // The escaped spaces must be decoded before the name is looked up, so this finds the theme file
  // "Night Owl (dark).json".
  auto found = request("https://ornifen.localhost/Night%20Owl%20(dark).json");
  ASSERT_TRUE(found->response);
  auto* response = static_cast<FakeResponse*>(found->response.get());
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->headers, "Content-Type: application/json");
  EXPECT_EQ(response->body(), "{\"name\":\"Night Owl (dark)\"}\n");
  // The body may also be held as the plain stream that IStream extends, and as nothing else.
  EXPECT_TRUE(response->content.query<ISequentialStream>(IID_ISequentialStream));
  EXPECT_TRUE(response->content.query<IUnknown>(IID_IUnknown));
  EXPECT_FALSE(response->content.query<IPersist>(IID_IPersist));

  auto missing = request("https://ornifen.localhost/themes/missing.json?x=1");
  ASSERT_TRUE(missing->response);
  response = static_cast<FakeResponse*>(missing->response.get());
  // A missing asset gets status 400; the message names the path without its leading slash and
  // without the query.
  EXPECT_EQ(response->status, 400);
  EXPECT_EQ(response->headers, "Content-Type: text/plain; charset=utf-8");
  EXPECT_EQ(response->body(), "asset not found: themes/missing.json");

  // Requests of other addresses are the engine's own.
  auto elsewhere = request("https://example.com/Night%20Owl%20(dark).json");
  // No response at all, not an error: the engine handles addresses outside the app origin itself.
  EXPECT_FALSE(elsewhere->response);
}

TEST_F(WebView2WindowTest, ACallOfTheAppsPageIsAnsweredOnce) {
  const auto replies = post("https://ornifen.localhost/notes",
                            call_message(7, R"({"cmd":"note_select","args":{}})"));
  EXPECT_EQ(handled_, std::vector<std::string>{"note_select"});
  ASSERT_EQ(replies.size(), 1u);
  // The body arrives as a JSON array, not as a string, because the handler replied with json_text;
  // the second reply the handler made does not appear.
  EXPECT_EQ(replies[0], Json::parse(R"({"relayId":7,"reply":{"status":200,)"
                                    R"("contentType":"application/json","body":[{"id":1}]}})"));

  // This name goes through the handler too (which returns false for it), so handled_ gains
  // "nothing" after the check above.
  const auto unknown = post("https://ornifen.localhost/", call_message(8, R"({"cmd":"nothing"})"));
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0]["reply"]["status"], 400);
  EXPECT_EQ(unknown[0]["reply"]["body"], "Command nothing not found");
}

TEST_F(WebView2WindowTest, CallsFromOtherOriginsFramesOrTooDeepAreRefused) {
  const std::string call = R"({"cmd":"note_select","args":{}})";
  const std::string refused =
      "Command note_select is only available to the application's own pages";
  // A document of another origin, and another frame whose call the app's page passed on.
  const auto foreign = post("https://example.com/", call_message(1, call));
  // The message shape a relay uses to pass on a call from a nested frame: the frame's origin is
  // foreign, so the call is refused even though the posting document is the app's.
  const auto framed = post(
      "https://ornifen.localhost/",
      Json{{"relayId", 2}, {"message", {{"frame", "https://example.com"}, {"call", call}}}}.dump());
  std::string nested = R"({"cmd":"note_select","args":)";
  // 1000 nested arrays: the call is rejected as malformed before routing, as the empty handled_
  // list below shows.
  nested += std::string(1000, '[') + std::string(1000, ']') + "}";
  const auto deep = post("https://ornifen.localhost/", call_message(3, nested));

  EXPECT_TRUE(handled_.empty());
  ASSERT_EQ(foreign.size(), 1u);
  EXPECT_EQ(foreign[0]["reply"]["status"], 400);
  EXPECT_EQ(foreign[0]["reply"]["body"], refused);
  ASSERT_EQ(framed.size(), 1u);
  EXPECT_EQ(framed[0]["reply"]["body"], refused);
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_EQ(deep[0]["reply"]["status"], 400);
  EXPECT_EQ(deep[0]["reply"]["body"], "the command bridge received a malformed call");

  // What is not the relay's gets no answer.
  EXPECT_TRUE(post("https://ornifen.localhost/", R"({"hello":1})", false).empty());
}

TEST_F(WebView2WindowTest, ALargeReplyWaitsAtTheAppOriginToBeFetchedOnce) {
  // 2 << 20 is 2,097,152 bytes, large enough that the reply is not sent inline but left at an
  // address for the page to fetch.
  large_reply_ = std::string(2 << 20, 'x');
  const auto replies =
      post("https://ornifen.localhost/", call_message(4, R"({"cmd":"note_large"})"));
  ASSERT_EQ(replies.size(), 1u);
  const Json& reply = replies[0]["reply"];
  EXPECT_FALSE(reply.contains("body"));
  EXPECT_EQ(reply["bodyIs"], "text");
  const std::string address = reply["bodyAt"];
  // The pickup address lives under the app origin, so fetching it goes through
  // WebResourceRequested like any asset.
  ASSERT_EQ(address.rfind("https://ornifen.localhost/", 0), 0u) << address;

  auto fetched = request(address);
  auto* response = static_cast<FakeResponse*>(fetched->response.get());
  EXPECT_EQ(response->status, 200);
  // no-store keeps the engine from caching a body that can only be fetched once.
  EXPECT_EQ(response->headers,
            "Content-Type: text/plain; charset=utf-8\r\nCache-Control: no-store");
  EXPECT_EQ(response->body(), large_reply_);
  // Read once: the address answers like any missing file afterwards.
  auto again = request(address);
  EXPECT_EQ(static_cast<FakeResponse*>(again->response.get())->status, 400);
}

TEST_F(WebView2WindowTest, TheAppsPageIsHandedAListAsItsChanges) {
  // listHeld tells the host which list the page already holds; 0 on the first call means none.
  const auto list_call = [](int relay_id, Json held) {
    return Json{{"relayId", relay_id},
                {"message", {{"call", R"({"cmd":"note_large"})"}, {"listHeld", held}}}}
        .dump();
  };
  large_reply_ = R"([{"id":2,"t":"b"},{"id":1,"t":"a"}])";
  const auto first = post("https://ornifen.localhost/", list_call(1, 0));
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["reply"]["body"], large_reply_);
  EXPECT_EQ(first[0]["reply"]["records"], 2);
  // A first list comes whole, with its record count and a list id in "list", and without "listOf".
  EXPECT_FALSE(first[0]["reply"].contains("listOf"));

  large_reply_ = R"([{"id":3,"t":"c"},{"id":2,"t":"b"},{"id":1,"t":"a"}])";
  const Json held = first[0]["reply"]["list"];
  const auto second = post("https://ornifen.localhost/", list_call(2, held));
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]["reply"]["listOf"], held);
  // The reply names the list it builds on in listOf, and its body carries only the new record,
  // followed by [0,2] in place of the two records the page already holds.
  EXPECT_EQ(second[0]["reply"]["body"], Json::parse(R"([{"id":3,"t":"c"},[0,2]])"));

  // A document of another origin asking for a list is a foreign caller all the same.
  const auto foreign = post("https://example.com/", list_call(3, held));
  ASSERT_EQ(foreign.size(), 1u);
  EXPECT_EQ(foreign[0]["reply"]["status"], 400);
  // No list id is handed to a foreign caller.
  EXPECT_FALSE(foreign[0]["reply"].contains("list"));
}

TEST_F(WebView2WindowTest, StaysOnTheAppsPagesWithoutNewWindowsOrDownloads) {
  struct Case {
    std::string uri;
    BOOL cancelled;
  };
  // The look-alike host that merely starts with the app's host name is refused, so the check is on
  // the whole origin, not on a prefix.
  for (const Case& navigation :
       {Case{"https://ornifen.localhost/sessions", FALSE}, Case{"https://example.com/", TRUE},
        Case{"https://ornifen.localhost.example.com/", TRUE},
        Case{"file:///C:/windows/win.ini", TRUE}}) {
    auto args = com::Ref<FakeNavigationArgs>::adopt(new FakeNavigationArgs(navigation.uri));
    EXPECT_EQ(web_view_->navigation_starting->Invoke(web_view_, args.get()), S_OK);
    EXPECT_EQ(args->cancel, navigation.cancelled) << navigation.uri;
  }

  auto new_window = com::Ref<FakeNewWindowArgs>::adopt(new FakeNewWindowArgs);
  EXPECT_EQ(web_view_->new_window_requested->Invoke(web_view_, new_window.get()), S_OK);
  // Marking the request as handled stops any new window from opening.
  EXPECT_EQ(new_window->handled, TRUE);

  // ASSERT first, since invoking a handler that was never registered would dereference an empty
  // reference.
  ASSERT_TRUE(web_view_->download_starting);
  auto download = com::Ref<FakeDownloadArgs>::adopt(new FakeDownloadArgs);
  EXPECT_EQ(web_view_->download_starting->Invoke(web_view_, download.get()), S_OK);
  EXPECT_EQ(download->cancel, TRUE);
}

TEST(WebView2Environment, AFailedEnvironmentFailsTheWindowWithItsReason) {
  use_environment_creator(
      [](const std::wstring&, ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
        // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) is 0x80070000 | 2 = 0x80070002, the code the
        // expected message shows in hex next to its reason.
        return done->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
      });
  FakeCommandHost host;
  // A router with no handler, no close callback and no page scripts is enough, since creation
  // fails before any of them is used.
  CommandRouter router(acl::AccessCheck(acl::build_command_permissions()), {}, nullptr, host);
  config::WindowIcon icon;
  assets::AssetStore store(webview2_asset_table());
  auto window = WebView2Window::create({&config::app_config().window_settings.front(),
                                        &icon,
                                        {},
                                        &router,
                                        nullptr,
                                        &store,
                                        L"C:\\ornifen-test"});
  // Restored before any ASSERT, because a failing ASSERT returns from the test and would leave the
  // failing creator in place for the tests that follow.
  use_environment_creator(loader_environment_creator());
  ASSERT_FALSE(window);
  EXPECT_EQ(window.error().text,
            "could not create the web view of window main: no WebView2 runtime is installed "
            "(0x80070002)");
}

}  // namespace
}  // namespace ornifen::host
