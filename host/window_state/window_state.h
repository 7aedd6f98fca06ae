#pragma once
// Window placement and start mode: window.json and prefs.json in the data folder.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace orvena::window_state {

struct WinState {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool maximized = false;
};

// Shared between the event-loop thread and the placement flusher.
class WinTracker {
 public:
  std::optional<WinState> last() const;
  void set_last(const WinState& s);
  std::atomic<bool> enabled{true};
  std::atomic<bool> dirty{false};

 private:
  mutable std::mutex mu_;
  std::optional<WinState> last_;
};

// Host setup, event-loop thread, window hidden: window.json, then the start mode of prefs.json.
void restore_window_state(WinTracker& tracker, shell::Window& window);
void apply_start_mode(shell::Window& window);
// Event-loop thread: every resize, move and close request of `main`.
void record_window_state(WinTracker& tracker, shell::Window& window, bool closing);
// Any thread.
void save_window_state(WinTracker& tracker);
// Starts the detached 500 ms flusher thread.
void start_placement_flusher(WinTracker& tracker);

// Commands.
void set_window_tracking(WinTracker& tracker, bool enabled);
void set_start_mode(const std::string& mode);

}  // namespace orvena::window_state
