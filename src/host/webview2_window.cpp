/*
 * Builds a Win32 window that hosts a WebView2 view and connects that view to the host. create runs
 * its steps in a fixed order: the environment, the window, the controller hosted in that window,
 * the scripts and event handlers, and then the first navigation. Each asynchronous creation is
 * awaited by pumping the main thread's messages. Requests to the app origin are answered from the
 * asset store through stream_of. Relay messages are routed as bridge calls, and their replies are
 * posted back to the main thread and delivered only while alive_ still points at the window.
 */
#include "host/webview2_window.h"

#include <optional>
#include <utility>

#include "bridge/call_json.h"
#include "host/app_origin.h"
#include "host/app_responses.h"
#include "host/bridge_message.h"
#include "host/navigation_policy.h"
#include "host/page_scripts.h"
#include "host/reply_hand_over.h"
#include "host/reply_pickups.h"
#include "host/webview2_environment.h"
#include "host/webview2_stream.h"
#include "host/win32_main_thread.h"
#include "platform/files.h"
#include "platform/wide_text.h"

namespace ornifen::host {
namespace {

using bridge::Json;

constexpr wchar_t kWindowClass[] = L"ornifen-window";
constexpr UINT kResourceIcon = 32512;

// Takes over a string that the web view hands out for the caller to free, and frees it on every
// path; a null pointer gives an empty string.
std::string utf8_of(LPWSTR owned) {
  std::string text = owned != nullptr ? platform::utf8_from_wide(owned) : std::string();
  ::CoTaskMemFree(owned);
  return text;
}

std::string hresult_text(HRESULT result) {
  return platform::os_error_text(static_cast<int>(result));
}

// Runs the main thread's messages until `done` holds; false when the loop was told to end.
template <class Done>
bool pump_until(Done done) {
  MSG message;
  while (!done()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW gives 0 for WM_QUIT and -1 on error. The quit is posted again so the program's
    // outer loop also sees it and ends; the caller then reports that the program ended.
    if (got <= 0) {
      if (got == 0) ::PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return true;
}

// What an asynchronous creation gave. Shared with its completed handler, which the engine may
// still call after the window gave up waiting (the program ending).
template <class Interface>
struct Made {
  // Stays empty until the completed handler has run; the message pump waits on it.
  std::optional<HRESULT> result;
  com::Ref<Interface> object;

  HRESULT take(HRESULT outcome, Interface* made) {
    if (SUCCEEDED(outcome) && made != nullptr) object = com::Ref<Interface>::share(made);
    // A success that brings no object counts as E_POINTER, so object can be used whenever result
    // succeeded. The engine always gets S_OK back, and the real outcome travels through result.
    result = SUCCEEDED(outcome) && made == nullptr ? E_POINTER : outcome;
    return S_OK;
  }
};

// The text under `key` of `object`, or nothing.
std::optional<std::string> text_member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The origin ("scheme://host[:port]") of `uri`.
std::string origin_of(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos) return std::string(uri);
  const auto path = uri.find_first_of("/?#", scheme_end + 3);
  return std::string(uri.substr(0, path));
}

void register_window_class() {
  // The class is registered once per process with DefWindowProcW as its procedure, and each window
  // switches to window_procedure after it exists. A failed registration is not reported here; it
  // shows up as CreateWindowExW failing.
  static const bool registered = [] {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = DefWindowProcW;
    kind.hInstance = ::GetModuleHandleW(nullptr);
    kind.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    kind.lpszClassName = kWindowClass;
    // The program's icon from its resources, at the sizes the system asks for.
    kind.hIcon = static_cast<HICON>(::LoadImageW(kind.hInstance, MAKEINTRESOURCEW(kResourceIcon),
                                                 IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    // The small icon is loaded at the size the system metrics give for small icons.
    kind.hIconSm = static_cast<HICON>(::LoadImageW(kind.hInstance, MAKEINTRESOURCEW(kResourceIcon),
                                                   IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    return ::RegisterClassExW(&kind) != 0;
  }();
  (void)registered;
}

DWORD style_of(const config::WindowSettings& settings) {
  // Without decorations the window is a bare popup, and the resizable, maximizable and minimizable
  // settings have no effect.
  if (!settings.decorations) return WS_POPUP;
  DWORD style = WS_OVERLAPPEDWINDOW;
  if (!settings.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME);
  if (!settings.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!settings.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  return style;
}

DWORD extended_style_of(const config::WindowSettings& settings) {
  DWORD style = 0;
  if (settings.always_on_top) style |= WS_EX_TOPMOST;
  // WS_EX_TOOLWINDOW keeps the window off the taskbar.
  if (settings.skip_taskbar) style |= WS_EX_TOOLWINDOW;
  return style;
}

// A logical size at the window's resolution (96 pixels to the inch are one logical pixel).
int scaled(double logical, UINT dpi) { return static_cast<int>(logical * dpi / 96.0 + 0.5); }

}  // namespace

WebView2Window::WebView2Window(Options options)
    : options_(std::move(options)),
      label_(options_.settings->label),
      alive_(std::make_shared<WebView2Window*>(this)) {}

// The shared pointer is cleared first, so replies that are already posted find no window. Clearing
// the user data before DestroyWindow sends window_procedure's messages to DefWindowProcW, so
// on_message and on_closed do not run for an object being destroyed.
WebView2Window::~WebView2Window() {
  *alive_ = nullptr;
  if (controller_) controller_->Close();
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

Result<std::unique_ptr<WebView2Window>> WebView2Window::create(Options options) {
  std::unique_ptr<WebView2Window> self(new WebView2Window(std::move(options)));
  prepare_main_thread_queue();
  const std::string failed = "could not create the web view of window " + self->label_ + ": ";

  // The environment first: without a web view engine there is no window to show.
  auto made = std::make_shared<Made<ICoreWebView2Environment>>();
  auto completed = com::handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [made](HRESULT result, ICoreWebView2Environment* environment) {
        return made->take(result, environment);
      });
  const HRESULT started =
      environment_creator()(self->options_.user_data_folder.wstring(), completed.get());
  if (FAILED(started)) return Error{failed + environment_error_text(started)};
  if (!pump_until([&] { return made->result.has_value(); })) {
    return Error{failed + "the program ended"};
  }
  if (FAILED(*made->result)) return Error{failed + environment_error_text(*made->result)};
  self->environment_ = std::move(made->object);

  // make_window's error already names the window, so it gets no prefix; the later steps share the
  // prefix built above.
  if (auto window = self->make_window(); !window) return Error{window.error().text};
  if (auto view = self->make_web_view(); !view) return Error{failed + view.error().text};
  if (auto watched = self->watch_web_view(); !watched) return Error{failed + watched.error().text};

  const std::wstring page =
      platform::wide_from_utf8(app_url(self->options_.settings->url, kLocalhostAppOrigin));
  if (const HRESULT navigated = self->web_view_->Navigate(page.c_str()); FAILED(navigated)) {
    return Error{failed + hresult_text(navigated)};
  }
  const config::WindowSettings& settings = *self->options_.settings;
  if (settings.visible) {
    // A hidden window stays hidden. A maximized window is always shown and activated; otherwise, a
    // false focus setting shows the window without taking activation.
    int show = settings.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    if (!settings.focus && !settings.maximized) show = SW_SHOWNOACTIVATE;
    ::ShowWindow(self->window_, show);
  }
  return self;
}

// The user data is set to this object before the procedure is switched, so window_procedure finds
// the object from the first message it handles; messages sent during CreateWindowExW go to
// DefWindowProcW. The size given to CreateWindowExW is a placeholder that is replaced further
// down.
Result<void> WebView2Window::make_window() {
  register_window_class();
  const config::WindowSettings& settings = *options_.settings;
  const DWORD style = style_of(settings);
  const DWORD extended = extended_style_of(settings);
  // Unset coordinates let the system place the window.
  const int x = settings.x ? static_cast<int>(*settings.x) : CW_USEDEFAULT;
  const int y = settings.y ? static_cast<int>(*settings.y) : CW_USEDEFAULT;
  const std::wstring title = platform::wide_from_utf8(settings.title);
  window_ =
      ::CreateWindowExW(extended, kWindowClass, title.c_str(), style, x, y, CW_USEDEFAULT,
                        CW_USEDEFAULT, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) {
    return Error{"could not create window " + label_ + ": " +
                 platform::os_error_text(static_cast<int>(::GetLastError()))};
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_procedure));
  // The greyed close item goes with on_message refusing WM_CLOSE for such windows.
  if (!settings.closable) {
    ::EnableMenuItem(::GetSystemMenu(window_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  }

  // The inner size is given in logical pixels: the outer size follows from the frame at the
  // window's resolution.
  const UINT dpi = ::GetDpiForWindow(window_) != 0 ? ::GetDpiForWindow(window_) : 96;
  // The client size is scaled from logical pixels and then grown by the frame. GetDpiForWindow
  // gives 0 on failure, in which case 96 is used. Example: 800 by 600 at 144 dpi becomes 1200 by
  // 900 inside, with scaled rounding half up.
  RECT outer{0, 0, scaled(settings.width, dpi), scaled(settings.height, dpi)};
  ::AdjustWindowRectExForDpi(&outer, style, FALSE, extended, dpi);
  ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return {};
}

// Uses the same awaiting pattern as the environment in create. The controller is hosted in
// window_, so make_window must have run first.
Result<void> WebView2Window::make_web_view() {
  auto made = std::make_shared<Made<ICoreWebView2Controller>>();
  auto completed = com::handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [made](HRESULT result, ICoreWebView2Controller* controller) {
        return made->take(result, controller);
      });
  if (const HRESULT started = environment_->CreateCoreWebView2Controller(window_, completed.get());
      FAILED(started)) {
    return Error{hresult_text(started)};
  }
  if (!pump_until([&] { return made->result.has_value(); })) return Error{"the program ended"};
  if (FAILED(*made->result)) return Error{hresult_text(*made->result)};
  controller_ = std::move(made->object);
  // A controller without a core web view counts as a failure, since every later step uses
  // web_view_.
  if (FAILED(controller_->get_CoreWebView2(web_view_.put())) || !web_view_) {
    return Error{"the controller has no web view"};
  }
  // The view starts at the window's client area, and WM_SIZE keeps it there afterwards.
  resize_web_view();

  // The product's web view: no developer tools (and so no "Inspect" in the context menu), no
  // zoom by keys or wheel; the context menu, scripts and web messages as usual.
  com::Ref<ICoreWebView2Settings> settings;
  if (SUCCEEDED(web_view_->get_Settings(settings.put())) && settings) {
    settings->put_AreDevToolsEnabled(FALSE);
    // Zoom follows the zoom_hotkeys_enabled setting.
    settings->put_IsZoomControlEnabled(options_.settings->zoom_hotkeys_enabled ? TRUE : FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    settings->put_IsScriptEnabled(TRUE);
  }
  // Files dropped on the window reach the page.
  if (auto dropping = controller_.query<ICoreWebView2Controller4>(IID_ICoreWebView2Controller4)) {
    dropping->put_AllowExternalDrop(options_.settings->drag_drop_enabled ? TRUE : FALSE);
  }
  return {};
}

Result<void> WebView2Window::watch_web_view() {
  // One script for every document: it runs only in the top frame of the app origin's pages.
  std::string scripts(webview2_bridge_relay_script());
  // The relay script comes first and the page scripts follow in their order. They are joined into
  // one text, which top_frame_script wraps for the app origin.
  for (std::string_view script : options_.page_scripts) scripts.append(script);
  const std::wstring script =
      platform::wide_from_utf8(top_frame_script(scripts, kLocalhostAppOrigin));
  // The completion result is ignored; only the synchronous result below can fail this step.
  auto added = com::handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
      [](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
  if (const HRESULT result =
          web_view_->AddScriptToExecuteOnDocumentCreated(script.c_str(), added.get());
      FAILED(result)) {
    return Error{hresult_text(result)};
  }

  // The same token receives every registration, and none is kept for removing a handler.
  EventRegistrationToken token;
  // Only requests under the app origin raise WebResourceRequested; on_resource_request checks the
  // origin again.
  const std::wstring own_files = platform::wide_from_utf8(std::string(kLocalhostAppOrigin) + "/*");
  HRESULT result = web_view_->AddWebResourceRequestedFilter(own_files.c_str(),
                                                            COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  // Each registration runs only if the ones before it succeeded, and the first failure is reported
  // after the chain.
  if (SUCCEEDED(result)) {
    result = web_view_->add_WebResourceRequested(
        com::handler<ICoreWebView2WebResourceRequestedEventHandler>(
            IID_ICoreWebView2WebResourceRequestedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
              return on_resource_request(args);
            })
            .get(),
        &token);
  }
  if (SUCCEEDED(result)) {
    result = web_view_->add_WebMessageReceived(
        com::handler<ICoreWebView2WebMessageReceivedEventHandler>(
            IID_ICoreWebView2WebMessageReceivedEventHandler,
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
              return on_web_message(args);
            })
            .get(),
        &token);
  }
  // The view stays on the application's own pages (navigation_policy.h).
  if (SUCCEEDED(result)) {
    result = web_view_->add_NavigationStarting(
        com::handler<ICoreWebView2NavigationStartingEventHandler>(
            IID_ICoreWebView2NavigationStartingEventHandler,
            [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
              LPWSTR uri = nullptr;
              // A navigation whose address cannot be read is left to proceed.
              if (FAILED(args->get_Uri(&uri))) return S_OK;
              if (!may_show_in_main_frame(utf8_of(uri), kLocalhostAppOrigin)) {
                args->put_Cancel(TRUE);
              }
              return S_OK;
            })
            .get(),
        &token);
  }
  if (SUCCEEDED(result)) {
    result = web_view_->add_NewWindowRequested(
        com::handler<ICoreWebView2NewWindowRequestedEventHandler>(
            IID_ICoreWebView2NewWindowRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
              // Handled without a window of the host's own: the page's window.open gets none.
              if (!kNewWindowsAllowed) args->put_Handled(TRUE);
              return S_OK;
            })
            .get(),
        &token);
  }
  if (FAILED(result)) return Error{hresult_text(result)};
  // Downloads are refused: the program saves nothing the page sends it to the disk.
  if (auto downloads = web_view_.query<ICoreWebView2_4>(IID_ICoreWebView2_4)) {
    // This handler is registered only when the web view offers ICoreWebView2_4. It cancels each
    // download and marks it handled.
    result = downloads->add_DownloadStarting(
        com::handler<ICoreWebView2DownloadStartingEventHandler>(
            IID_ICoreWebView2DownloadStartingEventHandler,
            [](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) -> HRESULT {
              args->put_Cancel(TRUE);
              args->put_Handled(TRUE);
              return S_OK;
            })
            .get(),
        &token);
    if (FAILED(result)) return Error{hresult_text(result)};
  }
  return {};
}

// The relay posts {"relayId": n, "message": call text or {"frame": origin, "call": text}};
// the web view names the document that posted it.
HRESULT WebView2Window::on_web_message(ICoreWebView2WebMessageReceivedEventArgs* args) {
  // The source document and the message as JSON are both read. If either read fails, both are
  // freed and the message is dropped.
  LPWSTR source = nullptr;
  LPWSTR json = nullptr;
  if (FAILED(args->get_Source(&source)) || FAILED(args->get_WebMessageAsJson(&json))) {
    ::CoTaskMemFree(source);
    ::CoTaskMemFree(json);
    return S_OK;
  }
  const std::string document = utf8_of(source);
  const std::optional<Json> posted = bridge::parse_call_json(utf8_of(json));
  // A message that does not parse, is not an object, lacks an integer relayId or lacks message is
  // dropped without any reply.
  if (!posted || !posted->is_object()) return S_OK;
  const auto relay_id = posted->find("relayId");
  const auto content = posted->find("message");
  if (relay_id == posted->end() || !relay_id->is_number_integer() || content == posted->end()) {
    return S_OK;
  }
  // A text is a call of the window's page, {call, listHeld} one of that page asking for a
  // list, {frame, call} one that another frame posted to it.
  BridgeMessage message;
  // Example: {"call":"c","listHeld":3} gives call c with list_held set from list_number(3), while
  // {"frame":"f","call":"c"} gives call c from foreign origin f. A missing call member becomes an
  // empty call text.
  std::optional<std::uint64_t> list_held;
  if (content->is_string()) {
    message.call_text = content->get<std::string>();
  } else if (content->is_object()) {
    message.call_text = text_member(*content, "call").value_or("");
    const auto held = content->find("listHeld");
    if (held != content->end() && held->is_number()) list_held = list_number(held->get<double>());
    if (!list_held || content->contains("frame")) {
      message.foreign_origin = text_member(*content, "frame").value_or("");
    }
  }
  // A document of another origin is a foreign caller, whatever it says.
  if (!is_app_origin(document, kLocalhostAppOrigin)) message.foreign_origin = origin_of(document);
  // A foreign caller never gets the held-list comparison, including when the document origin check
  // above is what made the call foreign.
  if (message.foreign_origin) list_held.reset();

  const long long id = relay_id->get<long long>();
  std::weak_ptr<WebView2Window*> window = alive_;
  // The reply handle may run on any thread. It keeps a shared copy of lists_ and only a weak
  // pointer to alive_, so it can still run after the window is gone. In that case the main thread
  // finds an expired or null pointer and drops the reply.
  bridge::ReplyHandle reply = [window, id, lists = lists_, held = list_held](
                                  bool ok, bridge::ReplyValue value) {
    // A list is compared with the one the page holds here, off the main thread.
    auto delivery = std::make_shared<ListReply>(as_asked(*lists, held, ok, std::move(value)));
    post_to_main_thread([window, id, ok, delivery] {
      const auto alive = window.lock();
      if (alive && *alive != nullptr) (*alive)->deliver(id, ok, std::move(*delivery));
    });
  };
  route_bridge_message(*options_.router, *this, std::move(message), std::move(reply));
  return S_OK;
}

void WebView2Window::deliver(long long relay_id, bool ok, ListReply value) {
  // After WM_DESTROY the web view is gone and the reply is dropped.
  if (!web_view_) return;
  const ReplyHandOver reply = hand_over(ok, std::move(value), kLocalhostAppOrigin, reply_pickups());
  // When the hand-over left no body inline, the reply waits as a pickup at body_at_path. A timer
  // whose number is unique within this window forgets that pickup after kPickupLifetime through
  // WM_TIMER. Without a window, no timer is set.
  if (!reply.body && window_ != nullptr) {
    const UINT_PTR timer = ++last_timer_;
    pickup_timers_.emplace(timer, reply.body_at_path);
    ::SetTimer(window_, timer,
               static_cast<UINT>(std::chrono::milliseconds(kPickupLifetime).count()), nullptr);
  }
  // The posted text is {"relayId":n,"reply":envelope}, with the envelope written by
  // append_envelope_json.
  std::string message = R"({"relayId":)" + std::to_string(relay_id) + R"(,"reply":)";
  append_envelope_json(message, reply);
  message += '}';
  // If the engine rejects the text, the page gets an error under the same relayId instead; the
  // result of that second post is not checked.
  if (FAILED(web_view_->PostWebMessageAsJson(platform::wide_from_utf8(message).c_str()))) {
    message =
        R"({"relayId":)" + std::to_string(relay_id) + R"(,"error":"the reply is not valid JSON"})";
    web_view_->PostWebMessageAsJson(platform::wide_from_utf8(message).c_str());
  }
}

HRESULT WebView2Window::on_resource_request(ICoreWebView2WebResourceRequestedEventArgs* args) {
  com::Ref<ICoreWebView2WebResourceRequest> request;
  LPWSTR address = nullptr;
  // If the request or its address cannot be read, no response is set.
  if (FAILED(args->get_Request(request.put())) || !request || FAILED(request->get_Uri(&address))) {
    return S_OK;
  }
  const std::string uri = utf8_of(address);
  if (!is_app_origin(uri, kLocalhostAppOrigin)) return S_OK;
  std::unique_ptr<AppResponse> answer = answer_app_request(*options_.assets, reply_pickups(), uri);
  // Status and headers are read before the answer moves into the stream, which then owns it.
  const int status = answer->status();
  std::string headers = "Content-Type: " + answer->content_type();
  if (answer->no_store()) headers += "\r\nCache-Control: no-store";
  const com::Ref<IStream> stream = stream_of(std::move(answer));
  com::Ref<ICoreWebView2WebResourceResponse> response;
  // The reason phrase is OK for status 200 and Bad Request for any other status.
  const HRESULT made = environment_->CreateWebResourceResponse(
      stream.get(), status, status == 200 ? L"OK" : L"Bad Request",
      platform::wide_from_utf8(headers).c_str(), response.put());
  if (FAILED(made)) return made;
  return args->put_Response(response.get());
}

void WebView2Window::resize_web_view() {
  if (!controller_ || window_ == nullptr) return;
  RECT client;
  ::GetClientRect(window_, &client);
  controller_->put_Bounds(client);
}

LRESULT CALLBACK WebView2Window::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  // The user data is null before make_window sets it and after the destructor clears it; those
  // messages get the default handling.
  auto* self = reinterpret_cast<WebView2Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return ::DefWindowProcW(window, message, wparam, lparam);
  return self->on_message(window, message, wparam, lparam);
}

LRESULT WebView2Window::on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Keeps the view filling the client area.
    case WM_SIZE:
      resize_web_view();
      return 0;
    case WM_MOVE:
      if (controller_) controller_->NotifyParentWindowPositionChanged();
      break;
    // lparam points at the rectangle the system suggests for the new resolution. Applying it
    // resizes the window, and the WM_SIZE that follows resizes the view.
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    // Only timers set by deliver are handled here: the expired pickup is forgotten and its timer
    // stopped. Any other timer goes to DefWindowProcW.
    case WM_TIMER:
      if (const auto found = pickup_timers_.find(wparam); found != pickup_timers_.end()) {
        ::KillTimer(window_, wparam);
        reply_pickups().forget(found->second);
        pickup_timers_.erase(found);
        return 0;
      }
      break;
    case WM_CLOSE:
      // A window that may not close swallows WM_CLOSE; otherwise DefWindowProcW destroys it, which
      // brings WM_DESTROY.
      if (!options_.settings->closable) return 0;
      break;
    case WM_DESTROY: {
      // The web view objects are dropped and window_ is cleared before on_closed runs. Later calls
      // on this object then see a closed window: deliver returns early and the queries answer
      // false.
      if (controller_) controller_->Close();
      controller_ = {};
      web_view_ = {};
      window_ = nullptr;
      if (options_.on_closed) options_.on_closed();
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

bool WebView2Window::is_resizable() const {
  // Reads the live style, so the answer reflects the frame the window has now rather than the
  // settings.
  return window_ != nullptr && (::GetWindowLongPtrW(window_, GWL_STYLE) & WS_THICKFRAME) != 0;
}

bool WebView2Window::is_maximized() const { return window_ != nullptr && ::IsZoomed(window_); }

void WebView2Window::maximize() {
  if (window_ != nullptr) ::ShowWindow(window_, SW_MAXIMIZE);
}

void WebView2Window::unmaximize() {
  if (window_ != nullptr) ::ShowWindow(window_, SW_RESTORE);
}

}  // namespace ornifen::host
