// The GTK 3 + WebKitGTK implementation of the web-view shell: application lifecycle and
// single instance, the window and its web view, the page's schemes and the call transport.
#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>

#include "common/trace.h"
#include "shell/bridge_script.h"
#include "shell/engine_limits.h"
#include "shell/file_scheme.h"
#include "shell/gtk_internal.h"
#include "shell/gtk_ptr.h"
#include "shell/page_scheme.h"

namespace orvena::shell {

using gtk::GObjectPtr;
using gtk::ShellState;

namespace gtk {
ShellState& state() {
  static ShellState* s = new ShellState();  // never destroyed: worker threads may outlive main
  return *s;
}
}  // namespace gtk

// ---- Reply ---------------------------------------------------------------------------------

struct Reply::Impl {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  std::atomic<bool> answered{false};

  void answer(bool ok, std::string text) {
    if (answered.exchange(true)) return;
    WebKitScriptMessageReply* r = reply;
    JSCContext* c = context;
    dispatch([r, c, ok, text = std::move(text)] {
      if (ok) {
        GObjectPtr<JSCValue> v(jsc_value_new_string(c, text.c_str()));
        webkit_script_message_reply_return_value(r, v.get());
      } else {
        webkit_script_message_reply_return_error_message(r, text.c_str());
      }
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    });
  }
  ~Impl() { answer(false, "the host did not answer"); }
};

namespace {

constexpr const char* kPageScheme = "orvena";

// ---- threads -------------------------------------------------------------------------------

gboolean run_dispatched(gpointer data) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
  return G_SOURCE_REMOVE;
}

// Tasks given to the workers and not yet finished, so that the exit can wait for their writes.
struct Unfinished {
  std::mutex mutex;
  std::condition_variable done;
  int count = 0;
};
Unfinished& unfinished() {
  static Unfinished* u = new Unfinished();  // never destroyed: workers may outlive main
  return *u;
}

void run_worker_task(gpointer data, gpointer) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(data));
  (*fn)();
  fn.reset();
  auto& u = unfinished();
  std::lock_guard lock(u.mutex);
  if (--u.count == 0) u.done.notify_all();
}

GThreadPool* make_pool(int threads) {
  return g_thread_pool_new(run_worker_task, nullptr, threads, FALSE, nullptr);
}
GThreadPool* worker_pool() {
  static GThreadPool* pool = make_pool(4);
  return pool;
}
// One thread: its tasks run in the order they were pushed.
GThreadPool* ordered_worker() {
  static GThreadPool* pool = make_pool(1);
  return pool;
}

void push_task(GThreadPool* pool, std::function<void()> fn) {
  {
    auto& u = unfinished();
    std::lock_guard lock(u.mutex);
    ++u.count;
  }
  g_thread_pool_push(pool, new std::function<void()>(std::move(fn)), nullptr);
}

// How long the exit waits for writes still running (a screenshot, a thumbnail, the last save):
// they finish whole instead of leaving a hidden temporary file behind.
constexpr auto kWorkerDrainLimit = std::chrono::seconds(3);

// ---- schemes -------------------------------------------------------------------------------

void finish_with(WebKitURISchemeRequest* request, const PageResponse& r) {
  GBytes* bytes = g_bytes_new(r.body.data(), r.body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(r.body.size())));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(r.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), r.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Once headers are given, fetch() sees only these: the type must be among them, or
  // WebAssembly's streaming compile refuses the module for want of application/wasm.
  soup_message_headers_append(headers, "Content-Type", r.mime_type.c_str());
  for (const auto& [k, v] : r.headers) soup_message_headers_append(headers, k.c_str(), v.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Streams an open file (taking over `fd`) as the answer, with these headers.
void finish_with_file(WebKitURISchemeRequest* request, int fd, int64_t size,
                      const std::string& mime_type,
                      std::initializer_list<std::pair<const char*, const char*>> fields) {
  GObjectPtr<GInputStream> in(g_unix_input_stream_new(fd, TRUE));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(in.get(), size));
  webkit_uri_scheme_response_set_content_type(response.get(), mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [k, v] : fields) soup_message_headers_append(headers, k, v);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void on_page_scheme(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const AppDefinition& app = *gtk::state().app;
  if (path && app.find_host_file && !(app.find_file && app.find_file(path))) {
    HostFile f = app.find_host_file(path);
    // A host file never changes under its address, so the engine may keep it.
    if (f.fd >= 0) {
      // As with the embedded files, fetch() sees only the headers given here.
      return finish_with_file(
          request, f.fd, f.size, f.mime_type,
          {{"Content-Type", f.mime_type.c_str()}, {"Cache-Control", "max-age=86400"}});
    }
  }
  finish_with(request, page_response(app, path ? path : "/"));
}

// orvena-file://localhost/<percent-encoded absolute path>: any local file, for thumbnails and
// other images. Video cannot play from a custom scheme in this engine; the media server serves it.
void on_file_scheme(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  FileAnswer file = open_file_address(uri ? uri : "");
  if (file.fd < 0) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, file.error.c_str());
    webkit_uri_scheme_request_finish_error(request, e);
    g_error_free(e);
    return;
  }
  finish_with_file(request, file.fd, file.size, file.mime_type,
                   {{"Access-Control-Allow-Origin", "*"}});
}

// ---- calls ---------------------------------------------------------------------------------

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* message_reply, gpointer) {
  auto impl = std::make_shared<Reply::Impl>();
  impl->reply = webkit_script_message_reply_ref(message_reply);
  impl->context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  Reply reply(impl);

  Json call;
  if (jsc_value_is_string(value)) {
    gtk::GtkString text(jsc_value_to_string(value));
    call = Json::parse(text.get(), nullptr, false);
  }
  if (call.is_discarded() || !call.is_object() || !call.contains("command") ||
      !call["command"].is_string()) {
    reply.reject("malformed call");
    return TRUE;
  }
  std::string name = call["command"].get<std::string>();
  Json args = call.contains("args") ? call["args"] : Json::object();
  if (name.rfind("shell:", 0) == 0) {
    gtk::handle_shell_operation(name, args, reply);
    return TRUE;
  }
  auto& h = gtk::state().handlers;
  if (!h.command || !h.command(name, args, reply)) reply.reject("unknown command `" + name + "`");
  return TRUE;
}

// ---- window --------------------------------------------------------------------------------

std::string preferred_language() {
  // WebKit derives navigator.language from the locale; "C" would break Intl collation.
  const char* const* names = g_get_language_names();
  for (int i = 0; names && names[i]; ++i) {
    std::string n = names[i];
    if (n == "C" || n == "POSIX" || n.find('.') != std::string::npos ||
        n.find('@') != std::string::npos)
      continue;
    for (auto& c : n) {
      if (c == '_') c = '-';
    }
    return n;
  }
  return "en-US";
}

// One number of the dotted version text; 0 when absent.
guint app_version_part(int index) {
  unsigned parts[3] = {0, 0, 0};
  std::sscanf(gtk::state().app->version.c_str(), "%u.%u.%u", &parts[0], &parts[1], &parts[2]);
  return parts[index];
}

WebKitWebContext* make_context(const AppDefinition& app, bool automation) {
  std::string data = std::string(g_get_user_data_dir()) + "/" + app.app_id + "/webview";
  std::string cache = std::string(g_get_user_cache_dir()) + "/" + app.app_id + "/webview";
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(manager.get());
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  std::string lang = preferred_language();
  const char* langs[] = {lang.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(ctx, langs);

  webkit_web_context_register_uri_scheme(ctx, kPageScheme, on_page_scheme, nullptr, nullptr);
  const std::string file_scheme(kFileScheme);
  webkit_web_context_register_uri_scheme(ctx, file_scheme.c_str(), on_file_scheme, nullptr,
                                         nullptr);
  WebKitSecurityManager* sm = webkit_web_context_get_security_manager(ctx);
  for (const char* s : {kPageScheme, file_scheme.c_str()}) {
    webkit_security_manager_register_uri_scheme_as_secure(sm, s);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(sm, s);
  }

  gtk::refuse_downloads(ctx);

  if (automation) {
    webkit_web_context_set_automation_allowed(ctx, TRUE);
    g_signal_connect(
        ctx, "automation-started",
        G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
          WebKitApplicationInfo* info = webkit_application_info_new();
          webkit_application_info_set_name(info, gtk::state().app->product_name.c_str());
          webkit_application_info_set_version(info, app_version_part(0), app_version_part(1),
                                              app_version_part(2));
          webkit_automation_session_set_application_info(session, info);
          webkit_application_info_unref(info);
          g_signal_connect(
              session, "create-web-view",
              G_CALLBACK(+[](WebKitAutomationSession*, gpointer) { return gtk::state().view; }),
              nullptr);
        }),
        nullptr);
  }
  return ctx;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string prefix = std::string(kPageScheme) + "://";
  // The page never leaves its own origin; automation may open about:blank.
  if (uri && (std::strncmp(uri, prefix.c_str(), prefix.size()) == 0 ||
              (gtk::state().automation && std::strcmp(uri, "about:blank") == 0))) {
    return FALSE;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_permission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void emit_window_event(WindowEvent e) {
  auto& s = gtk::state();
  if (s.main && s.handlers.window_event) s.handlers.window_event(*s.main, e);
}

// The page saves its document shortly after each change and keeps the resume position in
// memory between saves, so closing under it would lose the last bookmark, pause or position.
// The first close request goes to the page; its `close` answer, or the timer for a page that
// hangs, then closes for real. Further requests meanwhile change nothing.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
  auto& s = gtk::state();
  if (s.close_confirmed || s.app->close_event == nullptr) {
    emit_window_event(WindowEvent::CloseRequested);
    return FALSE;
  }
  if (!s.close_pending) {
    s.close_pending = true;
    emit(*s.app->close_event, nullptr);
    g_timeout_add(
        static_cast<guint>(std::max(0, s.app->close_wait_ms)),
        [](gpointer) -> gboolean {
          auto& st = gtk::state();
          if (st.window && !st.close_confirmed) {
            st.close_confirmed = true;
            gtk_window_close(st.window);
          }
          return G_SOURCE_REMOVE;
        },
        nullptr);
  }
  return TRUE;
}

// An X window manager maximises in two messages: it moves and resizes the window, then sets the
// maximised state, and the loop can go idle in between. Told at once, the host would take the
// move to the screen's corner for a normal placement and keep it under the maximised flag (the
// window would return to the corner when un-maximised). So the host hears of a new placement
// only once the window's geometry and state have been still for a moment; the window queries
// then answer as they would in the middle of a maximise elsewhere.
constexpr guint kPlacementSettleMs = 150;

gboolean report_placement(gpointer) {
  auto& s = gtk::state();
  s.placement_report = 0;
  bool resized = s.placement_resized, moved = s.placement_moved;
  s.placement_resized = s.placement_moved = false;
  if (resized) emit_window_event(WindowEvent::Resized);
  if (moved) emit_window_event(WindowEvent::Moved);
  return G_SOURCE_REMOVE;
}

// (Re)starts the wait; a later change of geometry or state starts it again.
void settle_placement() {
  auto& s = gtk::state();
  if (s.placement_report) g_source_remove(s.placement_report);
  s.placement_report = g_timeout_add(kPlacementSettleMs, report_placement, nullptr);
}

// The window's size and position as the window queries report them: with a drop shadow the
// configured surface also holds the shadow's margins, which are no part of the window, and GTK
// takes them off only once it has handled the configuration and any state change that came with
// it (leaving maximised brings the margins back). So the report waits for the loop to go idle.
gboolean report_geometry(gpointer) {
  auto& s = gtk::state();
  s.geometry_report = 0;
  if (!s.window) return G_SOURCE_REMOVE;
  int w = 0, h = 0, x = 0, y = 0;
  gtk_window_get_size(s.window, &w, &h);
  gtk_window_get_position(s.window, &x, &y);
  if (s.resize_retries > 0) {
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(s.window));
    const auto held =
        GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED;
    const bool free = gw && (gdk_window_get_state(gw) & held) == 0;
    if ((w == s.resize_width && h == s.resize_height) || !free ||
        g_get_monotonic_time() > s.resize_until) {
      s.resize_retries = 0;
    } else {
      --s.resize_retries;
      gtk_window_resize(s.window, s.resize_width, s.resize_height);
    }
  }
  static int last_w = -1, last_h = -1, last_x = INT32_MIN, last_y = INT32_MIN;
  bool resized = w != last_w || h != last_h;
  bool moved = x != last_x || y != last_y;
  last_w = w, last_h = h, last_x = x, last_y = y;
  if (resized) emit(events::kWindowResized, {{"width", w}, {"height", h}});
  if (moved) emit(events::kWindowMoved, {{"x", x}, {"y", y}});
  s.placement_resized = s.placement_resized || resized;
  s.placement_moved = s.placement_moved || moved;
  if (resized || moved) settle_placement();
  return G_SOURCE_REMOVE;
}

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer) {
  auto& s = gtk::state();
  if (!s.geometry_report) s.geometry_report = g_idle_add(report_geometry, nullptr);
  return FALSE;
}

// `fragment` ("" or "#...") tells the page why it is loaded.
void load_start_page(WebKitWebView* view, std::string_view fragment = {}) {
  std::string start = std::string(kPageScheme) + "://app" + gtk::state().app->start_page;
  start += fragment;
  webkit_web_view_load_uri(view, start.c_str());
}

// The page cannot come back: say so natively, then close the window the usual way.
void show_start_failure() {
  auto& s = gtk::state();
  std::string text = "failed to start " + s.app->product_name;
  std::fprintf(stderr, "%s\n", text.c_str());
  if (!s.window) return;
  if (s.main) s.main->show();
  GtkWidget* d = gtk_message_dialog_new(s.window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                        GTK_BUTTONS_CLOSE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(d), text.c_str());
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dlg, gint, gpointer) {
                     gtk_widget_destroy(GTK_WIDGET(dlg));
                     if (gtk::state().window) gtk_window_close(gtk::state().window);
                   }),
                   nullptr);
  gtk_widget_show(d);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // asked for by the program itself
  auto& s = gtk::state();
  if (!s.crashes.reload_after_crash(CrashGuard::Clock::now())) return show_start_failure();
  // The page keeps its document on disk, so a fresh load brings the user back to it. The mark
  // keeps it from opening the launch's files again, and from playing what it was playing: a
  // file that takes the engine down would take it down again.
  load_start_page(view, "#recovered");
  if (s.main) {
    s.main->show();
    s.main->unminimize();
    s.main->focus();
  }
}

// The page's 512-pixel icon in the sizes window managers and task bars pick from: X11 drops a
// lone icon that large without a word (measured: no _NET_WM_ICON at all). The themed icon of
// the same name as the application id is there once the program is installed.
void set_window_icon(GtkWindow* window, const AppDefinition& app) {
  gtk_window_set_icon_name(window, app.app_id.c_str());
  const EmbeddedFile* icon = app.find_file ? app.find_file("/icon.png") : nullptr;
  if (!icon) return;
  std::string png = decompress(*icon);
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()),
                               png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return;
  }
  GdkPixbuf* full = gdk_pixbuf_loader_get_pixbuf(loader.get());
  GList* list = nullptr;
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    list = g_list_append(list, gdk_pixbuf_scale_simple(full, size, size, GDK_INTERP_HYPER));
  }
  gtk_window_set_icon_list(window, list);
  g_list_free_full(list, g_object_unref);
}

// GTK draws the shadow only when the screen composites, has a visual with alpha and, on X11, the
// window manager takes the shadow margins out of the frame (_GTK_FRAME_EXTENTS); otherwise it
// would draw an opaque frame in their place.
bool shadow_possible(GdkScreen* screen) {
  if (!gdk_screen_is_composited(screen) || !gdk_screen_get_rgba_visual(screen)) return false;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_SCREEN(screen)) {
    return gdk_x11_screen_supports_net_wm_hint(screen,
                                               gdk_atom_intern_static_string("_GTK_FRAME_EXTENTS"));
  }
#endif
  return true;
}

// The window has no native frame: the page draws the title bar and buttons. Where the desktop
// composites, GTK draws the window's drop shadow itself in transparent margins around the
// content once the window decorates itself (client-side, with an empty title bar: the page
// keeps its whole area, and resize handles come with the margins). Without a compositor those
// margins would be an opaque frame, so there the window stays undecorated. Decided once, at
// creation: a realised window cannot change between the two.
void frame_window(GtkWindow* window) {
  if (!shadow_possible(gtk_window_get_screen(window))) {
    gtk_window_set_decorated(window, FALSE);
    return;
  }
  GtkWidget* titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_window_set_titlebar(window, titlebar);  // never shown: no title bar, only the shadow
  gtk::state().shadow = true;
}

// The bridge script and the message channel the page's calls arrive on.
WebKitUserContentManager* make_content_manager() {
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, script);
  webkit_user_script_unref(script);
  if (trace::on()) {
    // The page marks its own start-up steps only when asked to.
    WebKitUserScript* flag =
        webkit_user_script_new("window.__orvenaTrace = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, flag);
    webkit_user_script_unref(flag);
  }
  g_signal_connect(ucm, "script-message-with-reply-received::orvena", G_CALLBACK(on_script_message),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "orvena", nullptr);
  return ucm;
}

WebKitSettings* make_settings(bool automation) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The page's trace marks reach the benchmark as console lines.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation || trace::on());
  return settings;
}

GtkWidget* make_web_view(const AppDefinition& app, bool automation) {
  GObjectPtr<WebKitWebContext> ctx(make_context(app, automation));
  GObjectPtr<WebKitUserContentManager> ucm(make_content_manager());
  GObjectPtr<WebKitSettings> settings(make_settings(automation));
  // Opening a video starts it: playback with sound may begin without a user gesture.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // The view keeps what it is given alive.
  return GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx.get(),
                                 "user-content-manager", ucm.get(), "settings", settings.get(),
                                 "website-policies", policies.get(), "is-controlled-by-automation",
                                 automation, nullptr));
}

void connect_view_signals(GtkWidget* view) {
  if (trace::on()) {
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                       if (e == WEBKIT_LOAD_STARTED) trace::mark("web process ready");
                       if (e == WEBKIT_LOAD_COMMITTED) trace::mark("document committed");
                       if (e == WEBKIT_LOAD_FINISHED) trace::mark("document loaded");
                     }),
                     nullptr);
  }
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  g_signal_connect(view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean {
                     return !gtk::strip_context_menu(menu);  // TRUE: show nothing
                   }),
                   nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), nullptr);
  g_signal_connect(view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* {
                     return nullptr;
                   }),
                   nullptr);
  // The page (window.close) or an automation session closing its browsing context closes
  // the window the usual way, so the placement is recorded and the process ends.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer) {
                     if (gtk::state().window) gtk_window_close(gtk::state().window);
                   }),
                   nullptr);
  g_signal_connect(view, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer) -> gboolean {
                     if (gtk::state().main) gtk::state().main->remember_press(e);
                     return FALSE;
                   }),
                   nullptr);
  gtk::install_drag_and_drop(view);
}

// The top-level window at its first size, centred, framed as the desktop allows.
GtkWindow* make_window(GtkApplication* gapp, const AppDefinition& app) {
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(gapp));
  gtk_window_set_title(window, app.product_name.c_str());
  frame_window(window);
  gtk_window_set_default_size(window, app.width, app.height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  set_window_icon(window, app);
  return window;
}

void connect_window_signals(GtkWindow* window) {
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), nullptr);
  g_signal_connect(window, "window-state-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer) -> gboolean {
                     auto& st = gtk::state();
                     if (st.main) st.main->on_state_event(e);
                     if (st.placement_report) settle_placement();
                     return FALSE;
                   }),
                   nullptr);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     auto& st = gtk::state();
                     gtk::release_screen_awake();
                     st.main.reset();
                     st.window = nullptr;
                     st.view = nullptr;
                   }),
                   nullptr);
}

// Host setup once the event loop runs, with the window created and still hidden.
void schedule_host_setup() {
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer) -> gboolean {
        auto& st = gtk::state();
        if (st.handlers.setup) st.handlers.setup(st.main.get());
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

void create_main_window(GtkApplication* gapp) {
  auto& s = gtk::state();
  const AppDefinition& app = *s.app;
  GtkWidget* view = make_web_view(app, s.automation);
  trace::mark("web view made");
  s.view = WEBKIT_WEB_VIEW(view);
  connect_view_signals(view);

  s.window = make_window(gapp, app);
  gtk_container_add(GTK_CONTAINER(s.window), view);
  // After the view is in: with a drop shadow the minimum goes on the view.
  gtk::set_min_content_size(s.window, app.min_width, app.min_height);
  gtk_widget_show(view);
  s.main = std::make_unique<gtk::GtkMainWindow>(s.window);
  connect_window_signals(s.window);
  // The desktop window exists, unmapped, from the start: placement and start mode are applied
  // to it while hidden. The DMA-BUF renderer realised it as a side effect; the shared-memory
  // one does not.
  gtk_widget_realize(GTK_WIDGET(s.window));

  trace::mark("window created");
  load_start_page(s.view);
  schedule_host_setup();
}

// Without a GPU (no DRM render node) the engine's DMA-BUF renderer composites every page and
// video frame through a software GL emulation. Measured on such a machine with a 1080p video:
// the plain shared-memory renderer shows the first frame in about half the time, plays on
// about two thirds of the CPU and takes about 40 % less memory. Its one loss is that the
// video element's frame callbacks never fire; the frame-rate probe then keeps its default and
// thumbnails take their timed path. A choice made by the user's own environment stands.
void choose_renderer() {
  if (g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr) return;
  bool render_node = false;
  if (GDir* dri = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dri)) {
      if (g_str_has_prefix(name, "renderD")) render_node = true;
    }
    g_dir_close(dri);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

int on_command_line(GApplication* gapp, GApplicationCommandLine* cmdline, gpointer) {
  auto& s = gtk::state();
  if (!s.window && !g_application_command_line_get_is_remote(cmdline)) {
    create_main_window(GTK_APPLICATION(gapp));
    return 0;
  }
  gint argc = 0;
  gchar** argv = g_application_command_line_get_arguments(cmdline, &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  g_strfreev(argv);
  const char* cwd = g_application_command_line_get_cwd(cmdline);
  if (s.handlers.second_launch) s.handlers.second_launch(args, cwd ? cwd : "");
  return 0;
}

// A session that ends (logout, shutdown, a service manager's SIGTERM, a closed terminal's SIGHUP,
// Ctrl+C) closes the window the way its close button does, so the page saves what it holds; the
// close path's own time limit still applies. Before the window exists there is nothing to save.
gboolean on_end_request(gpointer) {
  auto& s = gtk::state();
  if (s.window) {
    gtk_window_close(s.window);
  } else if (s.gapp) {
    g_application_quit(G_APPLICATION(s.gapp));
  }
  return G_SOURCE_CONTINUE;
}

void close_on_session_end(GtkApplication* gapp) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(sig, on_end_request, nullptr);
  // The session manager asks before it ends the session; registering is what makes it ask.
  g_object_set(gapp, "register-session", TRUE, nullptr);
  g_signal_connect(gapp, "query-end",
                   G_CALLBACK(+[](GtkApplication*, gpointer) { on_end_request(nullptr); }),
                   nullptr);
}

// The web process decodes video on threads of its own, and glibc gives such threads arenas of
// their own. Once a frame-sized buffer has been freed, glibc raises its mapping threshold and
// serves later frames from those arenas, where freed frames stay resident long after their video
// (or thumbnail capture) has ended: hundreds of MiB over a handful of videos. A fixed threshold
// gives every frame buffer its own mapping, returned whole when freed, and two arenas serve a
// player well. The web and network processes inherit the environment when they start; settings
// the user made stay.
void tune_web_process_allocator() {
  g_setenv("MALLOC_ARENA_MAX", "2", FALSE);
  g_setenv("MALLOC_MMAP_THRESHOLD_", "131072", FALSE);
}

}  // namespace

void Reply::resolve_json_text(const std::string& json_text) const {
  impl_->answer(true, json_text);
}
void Reply::resolve(const Json& value) const {
  impl_->answer(true, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}
void Reply::reject(const std::string& message) const { impl_->answer(false, message); }

// ---- public --------------------------------------------------------------------------------

void dispatch(std::function<void()> fn) {
  GMainContext* ui = g_main_context_default();
  if (g_main_context_is_owner(ui)) {
    fn();
    return;
  }
  // Queued, never run here: once the main loop has ended, nobody owns its context and GLib's
  // invoke would run the function on the calling worker, outside the window's thread.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_dispatched, new std::function<void()>(std::move(fn)), nullptr);
  g_source_attach(source, ui);
  g_source_unref(source);
}

void run_task(std::function<void()> fn) { push_task(worker_pool(), std::move(fn)); }

void run_in_order(std::function<void()> fn) { push_task(ordered_worker(), std::move(fn)); }

bool wait_for_workers(std::chrono::milliseconds limit) {
  auto& u = unfinished();
  std::unique_lock lock(u.mutex);
  return u.done.wait_for(lock, limit, [&] { return u.count == 0; });
}

void emit(const Event& event, const Json& payload) {
  std::string script = "window.__orvenaEmit&&window.__orvenaEmit(" +
                       Json(std::string(event.name)).dump() + "," +
                       payload.dump(-1, ' ', false, Json::error_handler_t::replace) + ")";
  dispatch([script = std::move(script)] {
    if (auto* v = gtk::state().view) {
      webkit_web_view_evaluate_javascript(v, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    }
  });
}

Window* main_window() { return gtk::state().main.get(); }

namespace gtk {
void close_main_window() {
  auto& s = state();
  if (!s.window) return;
  // Asked while the page has the request: that is its answer.
  if (s.close_pending) s.close_confirmed = true;
  gtk_window_close(s.window);
}
}  // namespace gtk

int run(int argc, char** argv, const AppDefinition& app, Handlers handlers) {
  tune_web_process_allocator();
  // The window's class (WM_CLASS on X11, the app id on Wayland) is the application id, as are
  // the names of the desktop entry and the icon, so the desktop groups the window with its entry.
  // GDK would otherwise capitalise the name into the class, after opening the display.
  g_set_prgname(app.app_id.c_str());
  choose_renderer();
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  gdk_set_program_class(app.app_id.c_str());
  trace::mark("display open");
  auto& s = gtk::state();
  s.app = &app;
  s.handlers = std::move(handlers);
  const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");
  s.automation = inspector && *inspector;
  g_set_application_name(app.product_name.c_str());

  // One instance per user session; without a session bus the program runs alone.
  GApplicationFlags flags = G_APPLICATION_HANDLES_COMMAND_LINE;
  s.gapp = gtk_application_new(app.app_id.c_str(), flags);
  GError* err = nullptr;
  if (!g_application_register(G_APPLICATION(s.gapp), nullptr, &err)) {
    g_clear_error(&err);
    g_object_unref(s.gapp);
    s.gapp = gtk_application_new(app.app_id.c_str(),
                                 GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE));
  }
  trace::mark("single instance checked");
  g_signal_connect(s.gapp, "command-line", G_CALLBACK(on_command_line), nullptr);
  close_on_session_end(s.gapp);
  int rc = g_application_run(G_APPLICATION(s.gapp), argc, argv);
  wait_for_workers(kWorkerDrainLimit);
  return rc;
}

}  // namespace orvena::shell
