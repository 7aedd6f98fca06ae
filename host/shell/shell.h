#pragma once
// The web-view shell: one window with one web view showing the embedded page, the page-to-host
// call transport, host events, dialogs, drag and drop, the single-instance service and the
// worker pool. gtk_shell.cpp implements it with GTK 3 and WebKitGTK; nothing else in the host
// includes a toolkit header.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/events.h"

namespace orvena::shell {

using Json = nlohmann::json;

struct Point {
  int32_t x = 0;
  int32_t y = 0;
};
struct Size {
  uint32_t width = 0;
  uint32_t height = 0;
};
// A monitor's full bounds (not its work area) in physical pixels on the virtual screen.
struct Monitor {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  double scale_factor = 1.0;
};

// The window `main`. Event-loop thread only; other threads go through dispatch().
// Geometry is in physical pixels; a query answers nullopt when it fails. Actions never fail
// loudly: what the window system refuses is simply not done.
class Window {
 public:
  virtual ~Window() = default;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void focus() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void center() = 0;
  virtual void set_client_size(Size physical) = 0;
  virtual void set_outer_position(Point physical) = 0;
  virtual std::optional<bool> is_fullscreen() = 0;
  virtual std::optional<bool> is_minimized() = 0;
  virtual std::optional<bool> is_maximized() = 0;
  virtual std::optional<Size> client_size() = 0;
  virtual std::optional<Point> outer_position() = 0;
  virtual std::optional<std::vector<Monitor>> monitors() = 0;
  // False where the compositor alone places windows (Wayland): the window's position can be
  // neither read nor set there, while its size and maximised state still can.
  virtual bool places_itself() { return true; }
};

// CloseRequested: the window is about to close (after the page had its say), still whole.
enum class WindowEvent { Resized, Moved, CloseRequested };

// The answer channel of one page call. Answers exactly once; later answers are dropped.
// Safe to use from any thread (the answer is marshalled to the event-loop thread). A Reply
// destroyed unanswered rejects the call, so no page promise is left hanging.
class Reply {
 public:
  struct Impl;
  explicit Reply(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  void resolve(const Json& value) const;
  void resolve_json_text(const std::string& json_text) const;  // already compact JSON
  void reject(const std::string& message) const;

 private:
  std::shared_ptr<Impl> impl_;
};

struct EmbeddedFile {
  std::string_view path;       // absolute, "/index.html"
  std::string_view mime_type;  // with charset for text documents
  const unsigned char* brotli_data;
  size_t brotli_size;
  size_t size;  // decompressed
};

// A file the host itself chose to serve on the page scheme, beside the embedded ones.
struct HostFile {
  int fd = -1;  // open for reading when >= 0; the shell takes it over and closes it
  int64_t size = 0;
  std::string mime_type;
};

struct AppDefinition {
  std::string app_id;        // single-instance and D-Bus name
  std::string product_name;  // window title
  std::string version;
  std::string start_page;                                    // "/index.html"
  int width = 0, height = 0, min_width = 0, min_height = 0;  // logical pixels
  // Directive list with the placeholders {file} and {ipc}, replaced by the shell's origins.
  std::string content_security_policy;
  const EmbeddedFile* (*find_file)(std::string_view path) = nullptr;
  // Files of the host's choosing at page paths the embedded files do not use (the subtitle
  // fonts); fd < 0: none at `path`, which then answers 404. Called on the event-loop thread.
  HostFile (*find_host_file)(std::string_view path) = nullptr;
  // A close request of the window (window manager, `close` operation) is first sent to the
  // page as this event, so it can write what it still holds; the page then answers with the
  // `close` operation. A page that has not answered after close_wait_ms is not waited for.
  // Null: the window closes at once.
  const Event* close_event = nullptr;
  int close_wait_ms = 2000;
};

struct Handlers {
  // Once, on the event-loop thread, when the window exists (still hidden); window may be null.
  std::function<void(Window* window)> setup;
  // Resize, move and close request of `main`, on the event-loop thread.
  std::function<void(Window& window, WindowEvent event)> window_event;
  // A named page call. Returns false when the name is not the host's; the shell then rejects.
  std::function<bool(const std::string& name, const Json& args, Reply reply)> command;
  // A later launch of the program, in the running instance, on the event-loop thread.
  std::function<void(const std::vector<std::string>& args, const std::string& cwd)> second_launch;
};

// Runs the application until its window is gone. Returns the process exit code; a later
// launch forwards its command line to the running instance and returns 0 without a window.
// Returns non-zero (after printing why) when the shell cannot run at all.
int run(int argc, char** argv, const AppDefinition& app, Handlers handlers);

// Runs fn on the event-loop thread. Any thread.
void dispatch(std::function<void()> fn);
// Runs fn on the worker pool. Any thread.
void run_task(std::function<void()> fn);
// Runs fn on the one worker thread that runs its tasks in the order they were given. Any thread.
void run_in_order(std::function<void()> fn);
// Waits until every task given to the workers so far has finished, or `limit` has passed
// (false then). The shell calls it at exit, after the main loop has ended. Any thread but a
// worker's.
bool wait_for_workers(std::chrono::milliseconds limit);
// Sends an event of the table in events.h to every page listener. Any thread; lost when the
// page has no listener.
void emit(const Event& event, const Json& payload);
// The window `main` while it exists, else null. Event-loop thread only.
Window* main_window();

}  // namespace orvena::shell
