// The window `main` for the host (physical pixels) and the page's window operations.
#include <algorithm>
#include <cmath>

#include "shell/gtk_internal.h"

namespace orvena::shell::gtk {

GtkMainWindow::GtkMainWindow(GtkWindow* w) : w_(w) {}

int GtkMainWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w_))); }

void GtkMainWindow::show() { gtk_widget_show(GTK_WIDGET(w_)); }
void GtkMainWindow::hide() { gtk_widget_hide(GTK_WIDGET(w_)); }
void GtkMainWindow::minimize() { gtk_window_iconify(w_); }
void GtkMainWindow::unminimize() { gtk_window_deiconify(w_); }
void GtkMainWindow::focus() { gtk_window_present_with_time(w_, GDK_CURRENT_TIME); }
void GtkMainWindow::maximize() { gtk_window_maximize(w_); }
void GtkMainWindow::unmaximize() { gtk_window_unmaximize(w_); }

void GtkMainWindow::center() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w_));
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w_))) {
    monitor = gdk_display_get_monitor_at_window(display, gw);
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int w, h;
  gtk_window_get_size(w_, &w, &h);
  gtk_window_move(w_, area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
}

void GtkMainWindow::set_client_size(Size s) {
  int k = scale();
  gtk_window_resize(w_, std::max(1, static_cast<int>(s.width) / k),
                    std::max(1, static_cast<int>(s.height) / k));
}

void GtkMainWindow::set_outer_position(Point p) {
  int k = scale();
  gtk_window_move(w_, p.x / k, p.y / k);
}

std::optional<bool> GtkMainWindow::is_fullscreen() { return (flags_ & GDK_WINDOW_STATE_FULLSCREEN) != 0; }
std::optional<bool> GtkMainWindow::is_minimized() { return (flags_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }
std::optional<bool> GtkMainWindow::is_maximized() {
  return gtk_window_is_maximized(w_) || (flags_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

std::optional<Size> GtkMainWindow::client_size() {
  int w = 0, h = 0, k = scale();
  gtk_window_get_size(w_, &w, &h);
  if (w <= 0 || h <= 0) return std::nullopt;
  return Size{static_cast<uint32_t>(w * k), static_cast<uint32_t>(h * k)};
}

std::optional<Point> GtkMainWindow::outer_position() {
  int x = 0, y = 0, k = scale();
  gtk_window_get_position(w_, &x, &y);
  return Point{x * k, y * k};
}

std::optional<std::vector<Monitor>> GtkMainWindow::monitors() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w_));
  if (!display) return std::nullopt;
  std::vector<Monitor> out;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g;
    gdk_monitor_get_geometry(m, &g);
    int k = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    out.push_back(Monitor{model ? model : "", g.x * k, g.y * k, static_cast<uint32_t>(g.width * k),
                          static_cast<uint32_t>(g.height * k), static_cast<double>(k)});
  }
  return out;
}

void GtkMainWindow::remember_press(GdkEventButton* e) {
  if (e->type != GDK_BUTTON_PRESS) return;
  press_ = Press{e->button, static_cast<gint>(e->x_root), static_cast<gint>(e->y_root), e->time};
}

void GtkMainWindow::begin_move_drag() {
  if (press_.button == 0) return;
  gtk_window_begin_move_drag(w_, static_cast<gint>(press_.button), press_.x_root, press_.y_root,
                             press_.time);
  press_.button = 0;
}

// GTK counts a drop shadow's margins into the window's geometry hints, which would let the page
// shrink by their width; there the minimum goes on the web view instead, whose request GTK turns
// into hints with the margins added.
void set_min_content_size(GtkWindow* w, int width, int height) {
  if (state().shadow) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w));
    if (child) gtk_widget_set_size_request(child, width, height);
    return;
  }
  GdkGeometry geo{};
  geo.min_width = width;
  geo.min_height = height;
  gtk_window_set_geometry_hints(w, nullptr, &geo, GDK_HINT_MIN_SIZE);
}

void GtkMainWindow::set_always_on_top(bool on) {
  above_ = on;
  gtk_window_set_keep_above(w_, on);
}

namespace {

int logical(const Json& args, const char* key) {
  const auto& v = args.at(key);
  if (!v.is_number()) throw std::runtime_error(std::string("`") + key + "` must be a number");
  return static_cast<int>(std::lround(v.get<double>()));
}

bool flag(const Json& args, const char* key) {
  const auto& v = args.at(key);
  if (!v.is_boolean()) throw std::runtime_error(std::string("`") + key + "` must be a boolean");
  return v.get<bool>();
}

Json window_info(GtkMainWindow& m, GtkWindow* w) {
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(w, &x, &y);
  gtk_window_get_size(w, &width, &height);
  GdkWindowState f = m.flags();
  return {{"maximized", m.is_maximized().value_or(false)},
          {"minimized", (f & GDK_WINDOW_STATE_ICONIFIED) != 0},
          {"fullscreen", (f & GDK_WINDOW_STATE_FULLSCREEN) != 0},
          {"visible", gtk_widget_get_visible(GTK_WIDGET(w)) != 0},
          {"focused", gtk_window_is_active(w) != 0},
          {"alwaysOnTop", m.always_on_top()},
          {"x", x},
          {"y", y},
          {"width", width},
          {"height", height},
          {"scaleFactor", m.scale()}};
}

// The window's own background shows until the web view's first frame; keep it the page's colour.
void set_window_background(GtkWindow* w, const GdkRGBA& c) {
  static GtkCssProvider* provider = nullptr;
  if (!provider) {
    provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(w)),
                                   GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gchar* color = gdk_rgba_to_string(&c);
  std::string css = std::string("window { background-color: ") + color + "; }";
  g_free(color);
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
}

}  // namespace

void handle_shell_operation(const std::string& name, const Json& args, const Reply& reply) {
  auto& s = state();
  std::string op = name.substr(6);
  if (op == "app_version") return reply.resolve(Json(s.app->version));
  if (op == "open_dialog") return open_file_dialog(args, reply);
  if (op == "save_dialog") return save_file_dialog(args, reply);
  if (op == "message_dialog") return message_dialog(args, reply);
  if (!s.main || !s.window) return reply.reject("the window is gone");
  GtkMainWindow& m = *s.main;
  GtkWindow* w = s.window;
  try {
    if (op == "window") return reply.resolve(window_info(m, w));
    if (op == "monitors") {
      Json out = Json::array();
      for (const auto& mon : m.monitors().value_or(std::vector<Monitor>{})) {
        out.push_back({{"name", mon.name},
                       {"x", mon.x},
                       {"y", mon.y},
                       {"width", mon.width},
                       {"height", mon.height},
                       {"scaleFactor", mon.scale_factor}});
      }
      return reply.resolve(out);
    }
    if (op == "minimize") {
      m.minimize();
    } else if (op == "maximize") {
      m.maximize();
    } else if (op == "unmaximize") {
      m.unmaximize();
    } else if (op == "toggle_maximize") {
      if (m.is_maximized().value_or(false)) {
        m.unmaximize();
      } else {
        m.maximize();
      }
    } else if (op == "close") {
      close_main_window();
    } else if (op == "show") {
      m.show();
    } else if (op == "hide") {
      m.hide();
    } else if (op == "focus") {
      m.focus();
    } else if (op == "center") {
      m.center();
    } else if (op == "set_fullscreen") {
      if (flag(args, "fullscreen")) {
        gtk_window_fullscreen(w);
      } else {
        gtk_window_unfullscreen(w);
      }
    } else if (op == "set_size") {
      gtk_window_resize(w, std::max(1, logical(args, "width")), std::max(1, logical(args, "height")));
    } else if (op == "set_min_size") {
      set_min_content_size(w, std::max(0, logical(args, "width")),
                           std::max(0, logical(args, "height")));
    } else if (op == "set_position") {
      gtk_window_move(w, logical(args, "x"), logical(args, "y"));
    } else if (op == "set_always_on_top") {
      m.set_always_on_top(flag(args, "enabled"));
    } else if (op == "set_resizable") {
      gtk_window_set_resizable(w, flag(args, "resizable"));
    } else if (op == "set_title") {
      const auto& t = args.at("title");
      if (!t.is_string()) throw std::runtime_error("`title` must be a string");
      gtk_window_set_title(w, t.get<std::string>().c_str());
    } else if (op == "set_background") {
      auto channel = [&](const char* key) { return std::clamp(logical(args, key), 0, 255) / 255.0; };
      GdkRGBA rgba{channel("red"), channel("green"), channel("blue"), 1.0};
      webkit_web_view_set_background_color(s.view, &rgba);
      set_window_background(w, rgba);
    } else if (op == "start_dragging") {
      m.begin_move_drag();
    } else {
      return reply.reject("unknown shell operation `" + op + "`");
    }
  } catch (const std::exception& e) {
    return reply.reject(name + ": " + e.what());
  }
  reply.resolve(Json(nullptr));
}

}  // namespace orvena::shell::gtk
