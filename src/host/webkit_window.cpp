#include "host/webkit_window.h"

#include <libsoup/soup.h>

#include <initializer_list>
#include <utility>

#include "common/json_text.h"
#include "host/app_origin.h"
#include "host/app_responses.h"
#include "host/bridge_message.h"
#include "host/navigation_policy.h"
#include "host/page_scripts.h"
#include "host/reply_hand_over.h"
#include "host/reply_pickups.h"

#ifdef ORNIFEN_WINDOW_AUTOMATION
#include "host/webkit_automation.h"
#endif

namespace ornifen::host {
namespace {

using bridge::Json;

// One page call's way back. WebKit's reply and the script context may only be touched on
// the main thread, while the command answers from the host run time's threads: an answer is
// posted to the main loop, and the references are released there too.
class BridgeReply {
 public:
  BridgeReply(WebKitScriptMessageReply* reply, JSCContext* context,
              std::shared_ptr<ListHandOvers> lists, std::optional<std::uint64_t> list_held)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))),
        lists_(std::move(lists)),
        list_held_(list_held) {}

  ~BridgeReply() {
    auto* refs = new std::pair<WebKitScriptMessageReply*, JSCContext*>(reply_, context_);
    g_idle_add(
        [](gpointer data) -> gboolean {
          auto* held = static_cast<std::pair<WebKitScriptMessageReply*, JSCContext*>*>(data);
          webkit_script_message_reply_unref(held->first);
          g_object_unref(held->second);
          delete held;
          return G_SOURCE_REMOVE;
        },
        refs);
  }

  BridgeReply(const BridgeReply&) = delete;
  BridgeReply& operator=(const BridgeReply&) = delete;

  // Any thread. The value moves to the main loop as it is: no copy, no second escape. It is
  // handed over at the priority of the loop's own events: while a large body streams to the
  // page the loop is never idle, and a save's reply would wait for the whole body. A list is
  // compared with the one the page holds here, off the main loop.
  static void answer(std::shared_ptr<BridgeReply> self, bool ok, bridge::ReplyValue value) {
    ListReply reply = as_asked(*self->lists_, self->list_held_, ok, std::move(value));
    auto* delivery = new Delivery{std::move(self), ok, std::move(reply)};
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(data));
          delivery->reply->deliver(delivery->ok, std::move(delivery->value));
          return G_SOURCE_REMOVE;
        },
        delivery, nullptr);
  }

 private:
  struct Delivery {
    std::shared_ptr<BridgeReply> reply;
    bool ok;
    ListReply value;
  };

  // The page's value: a text becomes a script string straight from its bytes, JSON text is
  // read by the script engine; a text that is not UTF-8 goes as JSON, its invalid sequences
  // replaced by U+FFFD.
  JSCValue* body_of(const bridge::ReplyValue& value) {
    const std::string& bytes = value.bytes();
    if (value.is_text() && is_utf8(bytes)) {
      GBytes* text = g_bytes_new_static(bytes.data(), bytes.size());
      JSCValue* body = jsc_value_new_string_from_bytes(context_, text);
      g_bytes_unref(text);
      return body;
    }
    if (value.is_text()) return jsc_value_new_from_json(context_, value.json().c_str());
    return jsc_value_new_from_json(context_, bytes.c_str());
  }

  // A large body waits for the relay to fetch it from the app scheme (reply_hand_over.h).
  void deliver(bool ok, ListReply value) {
    const ReplyHandOver reply = hand_over(ok, std::move(value), kAppOrigin, reply_pickups());
    if (!reply.body) {
      forget_later(reply.body_at_path);
      send_envelope(
          reply,
          {{"bodyAt", jsc_value_new_string(context_, reply.body_at.c_str())},
           {"bodyIs", jsc_value_new_string(context_, reply.body_is_json ? "json" : "text")}});
      return;
    }
    JSCValue* body = body_of(*reply.body);
    if (body == nullptr) {
      webkit_script_message_reply_return_error_message(reply_, "the reply is not valid JSON");
      return;
    }
    send_envelope(reply, {{"body", body}});
  }

  // {"status": 200 or 400, "contentType": "application/json", ...fields, and what the page is
  // told of a list}; takes over the fields' references.
  void send_envelope(const ReplyHandOver& reply,
                     std::initializer_list<std::pair<const char*, JSCValue*>> fields) {
    JSCValue* envelope = jsc_value_new_object(context_, nullptr, nullptr);
    JSCValue* status = jsc_value_new_number(context_, reply.ok ? 200 : 400);
    JSCValue* content_type = jsc_value_new_string(context_, "application/json");
    jsc_value_object_set_property(envelope, "status", status);
    jsc_value_object_set_property(envelope, "contentType", content_type);
    for (const auto& [name, field] : fields) jsc_value_object_set_property(envelope, name, field);
    if (reply.list) {
      set_number(envelope, "list", reply.list->list);
      set_number(envelope, "records", reply.list->records);
      if (reply.list->list_of) set_number(envelope, "listOf", *reply.list->list_of);
    }
    webkit_script_message_reply_return_value(reply_, envelope);
    for (const auto& [name, field] : fields) g_object_unref(field);
    g_object_unref(content_type);
    g_object_unref(status);
    g_object_unref(envelope);
  }

  void set_number(JSCValue* object, const char* name, std::uint64_t number) {
    JSCValue* value = jsc_value_new_number(context_, static_cast<double>(number));
    jsc_value_object_set_property(object, name, value);
    g_object_unref(value);
  }

  // A page that goes away before it fetches its reply leaves the body behind.
  static void forget_later(const std::string& path) {
    g_timeout_add_seconds_full(
        G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(kPickupLifetime.count()),
        [](gpointer data) -> gboolean {
          reply_pickups().forget(*static_cast<std::string*>(data));
          return G_SOURCE_REMOVE;
        },
        new std::string(path), [](gpointer data) { delete static_cast<std::string*>(data); });
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::shared_ptr<ListHandOvers> lists_;
  std::optional<std::uint64_t> list_held_;
};

bridge::ReplyHandle reply_handle(WebKitScriptMessageReply* reply, JSCContext* context,
                                 std::shared_ptr<ListHandOvers> lists,
                                 std::optional<std::uint64_t> list_held) {
  auto target = std::make_shared<BridgeReply>(reply, context, std::move(lists), list_held);
  return [target](bool ok, bridge::ReplyValue value) {
    BridgeReply::answer(target, ok, std::move(value));
  };
}

std::string string_of(JSCValue* value) {
  char* text = jsc_value_to_string(value);
  std::string copy = text != nullptr ? text : "";
  g_free(text);
  return copy;
}

// The text under `name`, or "" when `object` holds no text there.
std::string string_property(JSCValue* object, const char* name) {
  JSCValue* property = jsc_value_object_get_property(object, name);
  std::string text = jsc_value_is_string(property) ? string_of(property) : std::string();
  g_object_unref(property);
  return text;
}

// The list number under "listHeld", when `object` holds one there.
std::optional<std::uint64_t> list_held_property(JSCValue* object) {
  JSCValue* property = jsc_value_object_get_property(object, "listHeld");
  std::optional<std::uint64_t> held;
  if (jsc_value_is_number(property)) held = list_number(jsc_value_to_double(property));
  g_object_unref(property);
  return held;
}

// WebKit does not say at the navigation action whether the main frame or a subframe navigates,
// and tells the main frame's document from a subframe's only once its response arrives: what
// may replace the page without a response is refused at the action, in every frame, and a
// document of another address at its response (navigation_policy.h).
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  const auto refuse = [&] {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  };
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      return kNewWindowsAllowed ? FALSE : refuse();
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      return uri != nullptr && may_start_in_unnamed_frame(uri, kAppOrigin) ? FALSE : refuse();
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
        return FALSE;
      }
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      const char* uri = response != nullptr ? webkit_uri_response_get_uri(response) : nullptr;
      return uri != nullptr && may_show_in_main_frame(uri, kAppOrigin) ? FALSE : refuse();
    }
    default:
      return FALSE;
  }
}

// The page never writes to the disk: a download, whether the page starts it (a link with a
// download attribute, a response the view cannot show) or the context menu does, ends before
// it has a file.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

// The answer streams from the response's own bytes, which live until WebKit has read them.
void on_app_request(WebKitURISchemeRequest* request, gpointer store_data) {
  const auto* store = static_cast<const assets::AssetStore*>(store_data);
  std::unique_ptr<AppResponse> answer =
      answer_app_request(*store, reply_pickups(), webkit_uri_scheme_request_get_uri(request));
  const std::string_view body = answer->body();
  GBytes* bytes = g_bytes_new_with_free_func(
      body.data(), body.size(), [](gpointer owned) { delete static_cast<AppResponse*>(owned); },
      answer.get());
  const AppResponse* held = answer.release();
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, body.size());
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(held->status()), nullptr);
  webkit_uri_scheme_response_set_content_type(response, held->content_type().c_str());
  // The page's fetch() sees only what the headers say.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", held->content_type().c_str());
  if (held->no_store()) soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Position, size limits and window-manager wishes; unset values leave them to the desktop.
void apply_placement(GtkWindow* window, const config::WindowSettings& settings) {
  if (settings.x && settings.y) {
    gtk_window_move(window, static_cast<int>(*settings.x), static_cast<int>(*settings.y));
  } else if (settings.center) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  GdkGeometry limits{};
  int hints = 0;
  if (settings.min_width || settings.min_height) {
    limits.min_width = static_cast<int>(settings.min_width.value_or(0));
    limits.min_height = static_cast<int>(settings.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_width || settings.max_height) {
    limits.max_width = static_cast<int>(settings.max_width.value_or(G_MAXSHORT));
    limits.max_height = static_cast<int>(settings.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints != 0) {
    gtk_window_set_geometry_hints(window, nullptr, &limits, static_cast<GdkWindowHints>(hints));
  }
  if (settings.maximized) gtk_window_maximize(window);
  if (settings.fullscreen) gtk_window_fullscreen(window);
  gtk_window_set_keep_above(window, settings.always_on_top);
  gtk_window_set_keep_below(window, settings.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window, settings.skip_taskbar);
  if (settings.visible_on_all_workspaces) gtk_window_stick(window);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const assets::AssetStore& store) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_app_request,
                                         const_cast<assets::AssetStore*>(&store), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

WebViewWindow::WebViewWindow(Options options)
    : options_(std::move(options)), label_(options_.settings->label) {}

WebViewWindow::~WebViewWindow() {
  if (content_ != nullptr) g_object_unref(content_);
}

Result<std::unique_ptr<WebViewWindow>> WebViewWindow::create(Options options) {
  std::unique_ptr<WebViewWindow> self(new WebViewWindow(std::move(options)));
  const config::WindowSettings& settings = *self->options_.settings;

  self->content_ = webkit_user_content_manager_new();
  const std::string channel(kBridgeChannel);
  const std::string world(kBridgeWorld);
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(
          self->content_, channel.c_str(), world.c_str())) {
    return Error{"could not open the command bridge of window " + settings.label};
  }
  g_signal_connect(self->content_, ("script-message-with-reply-received::" + channel).c_str(),
                   G_CALLBACK(on_bridge_message), self.get());
  // Every host script goes into the top frame only, and only where the application's origin
  // served the page.
  const std::string own_pages = std::string(kAppOrigin) + "/*";
  const char* const allowed[] = {own_pages.c_str(), nullptr};
  const auto add_script = [&](std::string_view source, const char* script_world) {
    const std::string text(source);
    constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_TOP_FRAME;
    constexpr auto time = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
    WebKitUserScript* script =
        script_world != nullptr
            ? webkit_user_script_new_for_world(text.c_str(), frames, time, script_world, allowed,
                                               nullptr)
            : webkit_user_script_new(text.c_str(), frames, time, allowed, nullptr);
    webkit_user_content_manager_add_script(self->content_, script);
    webkit_user_script_unref(script);
  };
  add_script(bridge_relay_script(), world.c_str());
  for (std::string_view source : self->options_.page_scripts) add_script(source, nullptr);

  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", self->options_.web_context,
                              "user-content-manager", self->content_,
#ifdef ORNIFEN_WINDOW_AUTOMATION
                              "is-controlled-by-automation", gboolean{automation::requested()},
#endif
                              nullptr));
  if (view == nullptr) return Error{"could not create the web view of window " + settings.label};
  self->view_ = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
#ifdef ORNIFEN_WINDOW_AUTOMATION
  automation::adopt_view(settings.label, self->view_);
#endif

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  self->window_ = GTK_WINDOW(window);
  gtk_window_set_title(self->window_, settings.title.c_str());
  gtk_window_set_default_size(self->window_, static_cast<int>(settings.width),
                              static_cast<int>(settings.height));
  gtk_window_set_resizable(self->window_, settings.resizable);
  gtk_window_set_deletable(self->window_, settings.closable);
  gtk_window_set_decorated(self->window_, settings.decorations);
  gtk_window_set_accept_focus(self->window_, settings.focus);
  apply_placement(self->window_, settings);

  const config::WindowIcon& icon = *self->options_.icon;
  if (icon.width > 0 && icon.height > 0 &&
      icon.rgba.size() == static_cast<std::size_t>(icon.width) * icon.height * 4) {
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                 icon.height, icon.width * 4, nullptr, nullptr);
    gtk_window_set_icon(self->window_, pixbuf);
    g_object_unref(pixbuf);
  }

  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), self.get());

  // The window manager offers maximise and minimise unless told otherwise.
  if (!settings.maximizable || !settings.minimizable) {
    gtk_widget_realize(window);
    int functions = GDK_FUNC_ALL;
    if (!settings.maximizable) functions |= GDK_FUNC_MAXIMIZE;
    if (!settings.minimizable) functions |= GDK_FUNC_MINIMIZE;
    gdk_window_set_functions(gtk_widget_get_window(window), static_cast<GdkWMFunction>(functions));
  }

  webkit_web_view_load_uri(self->view_, app_url(settings.url).c_str());
  if (settings.visible) gtk_widget_show_all(window);
  return self;
}

bool WebViewWindow::is_resizable() const {
  return window_ != nullptr && gtk_window_get_resizable(window_);
}

bool WebViewWindow::is_maximized() const {
  return window_ != nullptr && gtk_window_is_maximized(window_);
}

void WebViewWindow::maximize() {
  if (window_ != nullptr) gtk_window_maximize(window_);
}

void WebViewWindow::unmaximize() {
  if (window_ != nullptr) gtk_window_unmaximize(window_);
}

void WebViewWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebViewWindow*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
  if (self->options_.on_closed) self->options_.on_closed();
}

gboolean WebViewWindow::on_bridge_message(WebKitUserContentManager*, JSCValue* message,
                                          WebKitScriptMessageReply* reply, gpointer data) {
  static_cast<WebViewWindow*>(data)->handle_bridge_message(message, reply);
  return TRUE;
}

void WebViewWindow::handle_bridge_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Only the relay posts here, from the top frame of one of the application's own pages: a
  // text is a call of that page, {call, listHeld} one of that page asking for a list, and
  // {frame, call} one that another frame posted to it.
  BridgeMessage received;
  std::optional<std::uint64_t> list_held;
  if (jsc_value_is_string(message)) {
    received.call_text = string_of(message);
  } else if (jsc_value_is_object(message)) {
    received.call_text = string_property(message, "call");
    list_held = list_held_property(message);
    if (!list_held || jsc_value_object_has_property(message, "frame")) {
      received.foreign_origin = string_property(message, "frame");
      list_held.reset();
    }
  }
  bridge::ReplyHandle answer =
      reply_handle(reply, jsc_value_get_context(message), lists_, list_held);
  route_bridge_message(*options_.router, *this, std::move(received), std::move(answer));
}

}  // namespace ornifen::host
