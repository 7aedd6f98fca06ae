// The page's "shell:" operations: the table, its argument check, and the window handlers.
// Dialog handlers live in gtk_dialogs.cpp.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

#include "platform/platform.h"
#include "shell/gtk_internal.h"
#include "shell/gtk_ptr.h"
#include "shell/operations.h"

namespace orvena::shell {
namespace gtk {
namespace {

using schema::ArgSpec;
using schema::ArgType;
using schema::RunsOn;

// The schema has checked the type; fractions are rounded as the page's pixels may be.
int logical(const Json& args, const char* key) {
  // A missing key or a value that is not a number makes the JSON library throw, and
  // handle_shell_operation turns that into a rejection. Halves round away from zero: 2.5 gives 3
  // and -2.5 gives -3.
  return static_cast<int>(std::lround(args.at(key).get<double>()));
}

// Size and position come from the same GTK calls that report_geometry uses, so this answer and the
// page's resize and move events measure the window alike.
Json window_info(GtkMainWindow& m, GtkWindow* w) {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w, &x, &y);
  gtk_window_get_size(w, &width, &height);
  GdkWindowState f = m.flags();
  // A maximised state that cannot be told is reported as false, so the page always gets a boolean
  // here.
  return {{"maximized", m.is_maximized().value_or(false)},
          {"minimized", (f & GDK_WINDOW_STATE_ICONIFIED) != 0},
          {"fullscreen", (f & GDK_WINDOW_STATE_FULLSCREEN) != 0},
          {"visible", gtk_widget_get_visible(GTK_WIDGET(w)) != 0},
          {"focused", gtk_window_is_active(w) != 0},
          {"alwaysOnTop", m.always_on_top()},
          {"alwaysOnTopAvailable", m.abilities().keep_above},
          {"x", x},
          {"y", y},
          {"width", width},
          {"height", height},
          {"scaleFactor", m.scale()}};
}

Json monitor_list(GtkMainWindow& m) {
  // Made an array explicitly: a default Json is null, and the page would get null instead of []
  // when no monitors are reported.
  Json out = Json::array();
  for (const auto& mon : m.monitors().value_or(std::vector<Monitor>{})) {
    out.push_back({{"name", mon.name},
                   {"x", mon.x},
                   {"y", mon.y},
                   {"width", mon.width},
                   {"height", mon.height},
                   {"scaleFactor", mon.scale_factor}});
  }
  return out;
}

// The window's own background shows until the web view's first frame; keep it the page's colour.
void set_window_background(GtkWindow* w, const GdkRGBA& c) {
  // One provider serves all later calls. Loading new data replaces its earlier rule, whereas
  // adding a provider per call would pile them up on the style context.
  static GtkCssProvider* provider = nullptr;
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(w)),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  // GDK allocates this text and the wrapper frees it. An opaque 255, 128, 0 becomes
  // "rgb(255,128,0)", which is valid CSS as it stands.
  GtkString color(gdk_rgba_to_string(&c));
  std::string css = std::string("window { background-color: ") + color.get() + "; }";
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // The X server fills a window that has just been mapped with its own background until the
  // program first draws into it; with the shared-memory renderer that draw comes late enough to
  // be seen, so the server is given the same colour (the window is realised at creation). A
  // window that draws its own shadow keeps its margins clear: that background would fill them.
  GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
  // There is no GdkWindow before the widget is realised; then only the CSS rule above applies. The
  // shadow flag is settled by frame_window when the window is created.
  if (gw && !state().shadow) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_set_background_rgba(gw, &c);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

// A window operation: answers null unless it returns a value; rejected while there is no window.
using WindowHandler = Json (*)(const Json& args, GtkMainWindow& m, GtkWindow* w);

// The handler is a template argument, so each instantiation is a plain function with the signature
// the table stores. If F throws, nothing has been resolved yet, and the catch in
// handle_shell_operation can still reject the call.
template <WindowHandler F>
void on_window(const Json& args, const Reply& reply) {
  auto& s = state();
  // The window's destroy handler clears both pointers, and a call from the page may still arrive
  // after that.
  if (!s.main || !s.window) return reply.reject("the window is gone");
  reply.resolve(F(args, *s.main, s.window));
}

Json op_window(const Json&, GtkMainWindow& m, GtkWindow* w) { return window_info(m, w); }
Json op_monitors(const Json&, GtkMainWindow& m, GtkWindow*) { return monitor_list(m); }
Json op_minimize(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.minimize();
  return nullptr;
}
Json op_maximize(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.maximize();
  return nullptr;
}
Json op_unmaximize(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.unmaximize();
  return nullptr;
}
Json op_toggle_maximize(const Json&, GtkMainWindow& m, GtkWindow*) {
  // An unknown state counts as not maximised, so the toggle then maximises.
  if (m.is_maximized().value_or(false)) {
    m.unmaximize();
  } else {
    m.maximize();
  }
  return nullptr;
}
// This has two roles in the close handshake. If on_delete has already passed a close request to
// the page, the call is the page's answer and the window really closes. Otherwise it starts a
// close like the title bar button would, and with a close event defined the page is asked first.
Json op_close(const Json&, GtkMainWindow&, GtkWindow*) {
  close_main_window();
  return nullptr;
}
Json op_show(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.show();
  return nullptr;
}
Json op_hide(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.hide();
  return nullptr;
}
Json op_focus(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.focus();
  return nullptr;
}
Json op_center(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.center();
  return nullptr;
}
// GTK only passes the request to the window manager, so shell:window called straight afterwards
// may still report the old state.
Json op_set_fullscreen(const Json& a, GtkMainWindow&, GtkWindow* w) {
  if (a.at("fullscreen").get<bool>()) {
    gtk_window_fullscreen(w);
  } else {
    gtk_window_unfullscreen(w);
  }
  return nullptr;
}
// The wanted size is also kept in the shared state, because a window manager may first settle on
// another one. If 800x600 is asked for and 780x600 arrives, report_geometry asks again and the
// retries drop from 3 to 2. A match, a maximised, fullscreen or tiled window, or the deadline ends
// the retries.
Json op_set_size(const Json& a, GtkMainWindow&, GtkWindow* w) {
  auto& s = state();
  // GTK requires a positive size, so 0.4, which rounds to 0, becomes 1.
  s.resize_width = std::max(1, logical(a, "width"));
  s.resize_height = std::max(1, logical(a, "height"));
  s.resize_retries = 3;
  // Microseconds on the monotonic clock, the one report_geometry compares with, so a change of the
  // system time cannot stretch or cut the two seconds.
  s.resize_until = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  gtk_window_resize(w, s.resize_width, s.resize_height);
  return nullptr;
}
Json op_set_min_size(const Json& a, GtkMainWindow&, GtkWindow* w) {
  // Uses the same helper as window creation, since with a drop shadow the minimum belongs on the
  // view and not on the window.
  set_min_content_size(w, std::max(0, logical(a, "width")), std::max(0, logical(a, "height")));
  return nullptr;
}
Json op_set_position(const Json& a, GtkMainWindow&, GtkWindow* w) {
  // Not clamped: negative coordinates are valid on a monitor left of or above the primary one.
  gtk_window_move(w, logical(a, "x"), logical(a, "y"));
  return nullptr;
}
Json op_set_always_on_top(const Json& a, GtkMainWindow& m, GtkWindow*) {
  m.set_always_on_top(a.at("enabled").get<bool>());
  return nullptr;
}
Json op_set_resizable(const Json& a, GtkMainWindow&, GtkWindow* w) {
  gtk_window_set_resizable(w, a.at("resizable").get<bool>());
  return nullptr;
}
Json op_set_title(const Json& a, GtkMainWindow&, GtkWindow* w) {
  // The temporary string lives until the end of the statement, and GTK keeps its own copy of the
  // title.
  gtk_window_set_title(w, a.at("title").get<std::string>().c_str());
  return nullptr;
}
Json op_set_background(const Json& a, GtkMainWindow&, GtkWindow* w) {
  // Rounds first, then clamps, then scales to GDK's 0 to 1 range: 300 becomes 255 and so 1.0, -20
  // becomes 0.0.
  auto channel = [&](const char* key) { return std::clamp(logical(a, key), 0, 255) / 255.0; };
  GdkRGBA rgba{channel("red"), channel("green"), channel("blue"), 1.0};
  // The view and the window behind it get the same colour, so no other shade shows before the page
  // has painted.
  if (state().view) webkit_web_view_set_background_color(state().view, &rgba);
  set_window_background(w, rgba);
  return nullptr;
}
Json op_set_keep_awake(const Json& a, GtkMainWindow&, GtkWindow*) {
  // The result goes to the page as it is, which is why the table lists "string | null" here. The
  // hold is also released when the window is destroyed.
  if (a.at("enabled").get<bool>()) return hold_screen_awake();
  release_screen_awake();
  return nullptr;
}
// The page's call carries no GTK button event. The view's button-press handler gives presses to
// this same object through remember_press before the page can ask for a drag.
Json op_start_dragging(const Json&, GtkMainWindow& m, GtkWindow*) {
  m.begin_move_drag();
  return nullptr;
}

// Bypasses on_window because it needs no window, so it still answers once the window is gone.
void op_app_version(const Json&, const Reply& reply) { reply.resolve(Json(state().app->version)); }

constexpr std::span<const ArgSpec> kNoArgs;
constexpr ArgSpec kFullscreen[] = {{"fullscreen", ArgType::Boolean}};
constexpr ArgSpec kSize[] = {{"width", ArgType::Number}, {"height", ArgType::Number}};
constexpr ArgSpec kPosition[] = {{"x", ArgType::Number}, {"y", ArgType::Number}};
constexpr ArgSpec kEnabled[] = {{"enabled", ArgType::Boolean}};
constexpr ArgSpec kResizable[] = {{"resizable", ArgType::Boolean}};
constexpr ArgSpec kTitle[] = {{"title", ArgType::String}};
constexpr ArgSpec kColour[] = {
    {"red", ArgType::Number}, {"green", ArgType::Number}, {"blue", ArgType::Number}};
// The dialogs take their options as the page gives them; every key may be left out.
constexpr ArgSpec kOpenDialog[] = {{"title", ArgType::String, true},
                                   {"multiple", ArgType::Boolean, true},
                                   {"directory", ArgType::Boolean, true},
                                   {"filters", ArgType::Array, true}};
// The Path type marks defaultPath for conversion to a native path before the handler runs.
constexpr ArgSpec kSaveDialog[] = {{"title", ArgType::String, true},
                                   {"defaultPath", ArgType::Path, true},
                                   {"filters", ArgType::Array, true}};
constexpr ArgSpec kMessageDialog[] = {{"title", ArgType::String, true},
                                      {"message", ArgType::String, true},
                                      {"kind", ArgType::String, true}};

// The handlers touch GTK, which must be used from the main loop's thread.
constexpr auto E = RunsOn::EventLoop;

}  // namespace
}  // namespace gtk

namespace {

using namespace gtk;

// Each row holds the full name, the argument list, the thread, the result type as the page sees
// it, and the handler. Keep the array size equal to the number of rows: a larger one would leave
// blank entries at the end. Names must be unique, as the lookup stops at the first match.
const std::array<ShellOperation, 25> kOperations{{
    {"shell:window", kNoArgs, E, "WindowInfo", on_window<op_window>},
    {"shell:minimize", kNoArgs, E, "null", on_window<op_minimize>},
    {"shell:maximize", kNoArgs, E, "null", on_window<op_maximize>},
    {"shell:unmaximize", kNoArgs, E, "null", on_window<op_unmaximize>},
    {"shell:toggle_maximize", kNoArgs, E, "null", on_window<op_toggle_maximize>},
    {"shell:close", kNoArgs, E, "null", on_window<op_close>},
    {"shell:show", kNoArgs, E, "null", on_window<op_show>},
    {"shell:hide", kNoArgs, E, "null", on_window<op_hide>},
    {"shell:focus", kNoArgs, E, "null", on_window<op_focus>},
    {"shell:center", kNoArgs, E, "null", on_window<op_center>},
    {"shell:set_fullscreen", kFullscreen, E, "null", on_window<op_set_fullscreen>},
    {"shell:set_size", kSize, E, "null", on_window<op_set_size>},
    {"shell:set_min_size", kSize, E, "null", on_window<op_set_min_size>},
    {"shell:set_position", kPosition, E, "null", on_window<op_set_position>},
    {"shell:set_always_on_top", kEnabled, E, "null", on_window<op_set_always_on_top>},
    {"shell:set_resizable", kResizable, E, "null", on_window<op_set_resizable>},
    {"shell:set_title", kTitle, E, "null", on_window<op_set_title>},
    {"shell:start_dragging", kNoArgs, E, "null", on_window<op_start_dragging>},
    {"shell:monitors", kNoArgs, E, "Monitor[]", on_window<op_monitors>},
    {"shell:open_dialog", kOpenDialog, E, "string[] | null", open_file_dialog},
    {"shell:save_dialog", kSaveDialog, E, "string | null", save_file_dialog},
    {"shell:message_dialog", kMessageDialog, E, "null", message_dialog},
    {"shell:app_version", kNoArgs, E, "string", op_app_version},
    {"shell:set_background", kColour, E, "null", on_window<op_set_background>},
    {"shell:set_keep_awake", kEnabled, E, "string | null", on_window<op_set_keep_awake>},
}};

}  // namespace

std::span<const ShellOperation> shell_operation_table() { return kOperations; }

// Matches the whole name, prefix included: "shell:minimize" is found, "minimize" is not. The
// pointer refers to the static table, so it stays valid and must not be freed; an unknown name
// gives null.
const ShellOperation* find_shell_operation(std::string_view name) {
  for (const auto& op : kOperations) {
    if (op.name == name) return &op;
  }
  return nullptr;
}

// An empty optional means the arguments fit; otherwise the text is the reason given to the page.
std::optional<std::string> check_arguments(const ShellOperation& op, const Json& args) {
  return schema::check_arguments(op.name, op.args, args);
}

namespace gtk {

void handle_shell_operation(const std::string& name, const Json& args, const Reply& reply) {
  const ShellOperation* op = find_shell_operation(name);
  // Drops the six characters of "shell:". The caller must have checked that prefix: substr throws
  // on a shorter name, and this line is outside the try block.
  if (!op) return reply.reject("unknown shell operation `" + name.substr(6) + "`");
  if (auto err = check_arguments(*op, args)) return reply.reject(*err);
  // A handler that still meets a value it cannot use answers with the reason, never ends
  // the program from inside a toolkit callback.
  try {
    // The arguments are const, so only operations that take paths pay for a copy to convert.
    if (schema::has_paths(op->args)) {
      // Handlers work on native paths, as the commands do.
      Json native = args;
      schema::convert_paths(op->args, native, platform::path_from_page);
      // The converted copy ends with this block, so a handler that answers later must keep its own
      // copy of what it needs.
      op->run(native, reply);
    } else {
      op->run(args, reply);
    }
  } catch (const std::exception& e) {
    // Harmless if the handler had already answered before throwing: Reply keeps the first answer
    // and ignores the rest.
    reply.reject(name + ": " + e.what());
  }
}

}  // namespace gtk
}  // namespace orvena::shell
