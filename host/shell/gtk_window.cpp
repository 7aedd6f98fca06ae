// The window `main` for the host, in physical pixels.
#include <algorithm>
#include <cmath>

#include "shell/gtk_internal.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace orvena::shell::gtk {

GtkMainWindow::GtkMainWindow(GtkWindow* w) : w_(w) {}

// Device pixels per GTK unit. The setters divide by it and the getters multiply, so the floor of 1
// also rules out a division by zero.
int GtkMainWindow::scale() const {
  return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w_)));
}

WindowAbilities GtkMainWindow::abilities() const {
  DisplayFacts facts;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w_));
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) {
    facts.kind = DisplayKind::X11;
    facts.manager_keeps_above =
        gdk_x11_screen_supports_net_wm_hint(gtk_widget_get_screen(GTK_WIDGET(w_)),
                                            gdk_atom_intern_static_string("_NET_WM_STATE_ABOVE"));
  }
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) facts.kind = DisplayKind::Wayland;
#endif
  return window_abilities(facts);
}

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
  if (!monitor || !abilities().place_itself) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int w, h;
  gtk_window_get_size(w_, &w, &h);
  gtk_window_move(w_, area.x + (area.width - w) / 2, area.y + (area.height - h) / 2);
}

void GtkMainWindow::set_client_size(Size s) {
  int k = scale();
  // Division drops the remainder: at scale 2, a width of 801 becomes 400 units, which is 800
  // pixels. GTK requires sizes above zero, hence the floor of 1.
  gtk_window_resize(w_, std::max(1, static_cast<int>(s.width) / k),
                    std::max(1, static_cast<int>(s.height) / k));
}

// Where the window cannot place itself, the compositor chooses; a remembered position from
// another session is kept for the next one that can use it.
void GtkMainWindow::set_outer_position(Point p) {
  if (!abilities().place_itself) return;
  int k = scale();
  gtk_window_move(w_, p.x / k, p.y / k);
}

std::optional<bool> GtkMainWindow::is_fullscreen() {
  return (flags_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
std::optional<bool> GtkMainWindow::is_minimized() {
  return (flags_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
std::optional<bool> GtkMainWindow::is_maximized() {
  // Either source is enough; the result is false only when both say so.
  return gtk_window_is_maximized(w_) || (flags_ & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

std::optional<Size> GtkMainWindow::client_size() {
  int w = 0, h = 0, k = scale();
  gtk_window_get_size(w_, &w, &h);
  // Checked before the casts, which would turn a negative size into a huge unsigned one.
  if (w <= 0 || h <= 0) return std::nullopt;
  return Size{static_cast<uint32_t>(w * k), static_cast<uint32_t>(h * k)};
}

std::optional<Point> GtkMainWindow::outer_position() {
  // GTK answers 0, 0 for a window whose position it is never told.
  if (!abilities().place_itself) return std::nullopt;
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
    // Each monitor's own factor scales its origin and size, not the window's: x 1920 at factor 2
    // is reported as 3840.
    int k = gdk_monitor_get_scale_factor(m);
    const char* model = gdk_monitor_get_model(m);
    out.push_back(Monitor{model ? model : "", g.x * k, g.y * k, static_cast<uint32_t>(g.width * k),
                          static_cast<uint32_t>(g.height * k), static_cast<double>(k)});
  }
  return out;
}

void GtkMainWindow::remember_press(GdkEventButton* e) {
  // GDK also sends double and triple press events; these leave the stored press as it is.
  if (e->type != GDK_BUTTON_PRESS) return;
  press_ = Press{e->button, static_cast<gint>(e->x_root), static_cast<gint>(e->y_root), e->time};
}

void GtkMainWindow::begin_move_drag() {
  // Button 0 means no press is waiting.
  if (press_.button == 0) return;
  gtk_window_begin_move_drag(w_, static_cast<gint>(press_.button), press_.x_root, press_.y_root,
                             press_.time);
  // Clearing the button uses up the press, so another drag needs a new call to remember_press.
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
  // Only the minimum size flag is passed, so GTK ignores the zeroed fields of geo.
  gtk_window_set_geometry_hints(w, nullptr, &geo, GDK_HINT_MIN_SIZE);
}

void GtkMainWindow::set_always_on_top(bool on) {
  // Where the desktop does not grant it, the window says so rather than claim a state it lacks.
  above_ = on && abilities().keep_above;
  gtk_window_set_keep_above(w_, on);
}

}  // namespace orvena::shell::gtk
