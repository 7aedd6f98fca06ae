#pragma once
// Internals shared by the GTK shell's files. Event-loop thread only unless noted.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "shell/crash_guard.h"
#include "shell/shell.h"
#include "shell/window_abilities.h"

namespace orvena::shell::gtk {

class GtkMainWindow;

struct ShellState {
  const AppDefinition* app = nullptr;
  Handlers handlers;
  GtkApplication* gapp = nullptr;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<GtkMainWindow> main;
  bool automation = false;
  CrashGuard crashes;
  // The page was told of a close request and the window waits for its answer (or the timer).
  bool close_pending = false;
  // The window may close now: the next delete event goes through.
  bool close_confirmed = false;
  bool shadow = false;         // the window draws its drop shadow (client-side decorated)
  guint geometry_report = 0;   // pending idle report of a configured window, 0 for none
  guint placement_report = 0;  // pending report of a settled placement to the host, 0 for none
  bool placement_resized = false, placement_moved = false;  // what that report will say
  // The size the page last asked for, asked again while the window settles a few pixels off
  // it (GTK 3 on Wayland can size a client-side decorated window for the shadow of its former
  // focus state). `resize_retries` is how many more times; none past `resize_until`.
  int resize_width = 0, resize_height = 0, resize_retries = 0;
  gint64 resize_until = 0;  // monotonic microseconds
};

// The one instance, created by run() and alive until the process ends.
ShellState& state();

// The window `main` as the host sees it (physical pixels) plus the page's window operations.
class GtkMainWindow final : public Window {
 public:
  explicit GtkMainWindow(GtkWindow* w);
  void show() override;
  void hide() override;
  void minimize() override;
  void unminimize() override;
  void focus() override;
  void maximize() override;
  void unmaximize() override;
  void center() override;
  void set_client_size(Size physical) override;
  void set_outer_position(Point physical) override;
  std::optional<bool> is_fullscreen() override;
  std::optional<bool> is_minimized() override;
  std::optional<bool> is_maximized() override;
  std::optional<Size> client_size() override;
  std::optional<Point> outer_position() override;
  std::optional<std::vector<Monitor>> monitors() override;
  bool places_itself() override { return abilities().place_itself; }

  int scale() const;
  // Asked of the window's display on every call: cheap, and never stale.
  WindowAbilities abilities() const;
  GdkWindowState flags() const { return flags_; }
  void on_state_event(GdkEventWindowState* e) { flags_ = e->new_window_state; }
  void remember_press(GdkEventButton* e);
  void begin_move_drag();
  bool always_on_top() const { return above_; }
  void set_always_on_top(bool on);

 private:
  GtkWindow* w_;
  GdkWindowState flags_ = GdkWindowState(0);
  bool above_ = false;
  struct Press {
    guint button = 0;
    gint x_root = 0, y_root = 0;
    guint32 time = 0;
  } press_;
};

// Closes `main` the way the window manager does: through the page first, unless it already
// had its say, in which case this closes the window at once.
void close_main_window();
// The smallest size of the page's area, in logical pixels.
void set_min_content_size(GtkWindow* w, int width, int height);

// Page-facing shell operations ("shell:" names). Answers through reply.
void handle_shell_operation(const std::string& name, const Json& args, const Reply& reply);
void open_file_dialog(const Json& args, const Reply& reply);
void save_file_dialog(const Json& args, const Reply& reply);
void message_dialog(const Json& args, const Reply& reply);
void install_drag_and_drop(GtkWidget* view);
// Keeps the screen from blanking until released, by the first means the desktop grants; answers
// which ("compositor", "session", "screensaver"), or null where nothing listens. Holding again
// keeps what is held.
Json hold_screen_awake();
// Gives back what hold_screen_awake took; nothing when nothing is held. Also when the window goes.
void release_screen_awake();

}  // namespace orvena::shell::gtk
