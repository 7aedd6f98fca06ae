#pragma once
// Window placement and start mode: window.json and prefs.json in the data folder.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/shell.h"

namespace orvena::window_state {

// One recorded placement in physical pixels: client size, outer-frame position. When
// `maximized` is set, the other fields are the normal placement the window returns to.
struct WinState {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool maximized = false;
  friend bool operator==(const WinState&, const WinState&) = default;
};

// Host preferences kept in prefs.json. Only "maximized" has an effect; anything else is
// treated as "remember".
struct Prefs {
  std::string start_mode = "remember";
};

// Shared between the event-loop thread and the placement flusher.
class WinTracker {
 public:
  std::optional<WinState> last() const;
  void set_last(const WinState& s);
  std::atomic<bool> enabled{true};
  std::atomic<bool> dirty{false};

 private:
  // Held only to copy or replace the record, never while a file is written.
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

// Commands.
void set_window_tracking(WinTracker& tracker, bool enabled);
void set_start_mode(const std::string& mode);

// The placement flusher: every `interval` it swaps `dirty` to false and saves when it was set,
// so a burst of moves costs one write. It stops (and joins) when destroyed; `tracker` must
// outlive it. Any thread may construct or destroy it.
class PlacementFlusher {
 public:
  explicit PlacementFlusher(WinTracker& tracker,
                            std::chrono::milliseconds interval = std::chrono::milliseconds(500));
  ~PlacementFlusher();
  PlacementFlusher(const PlacementFlusher&) = delete;
  PlacementFlusher& operator=(const PlacementFlusher&) = delete;

 private:
  std::jthread thread_;
};

// --- Pure parts (any thread) ---

// window.json: an object with all five keys (others ignored) or an array of the five values in
// field order. Sizes must fit unsigned 32 bits, positions signed 32 bits. nullopt when invalid.
std::optional<WinState> parse_win_state(std::string_view json);
// Compact JSON, keys in field order.
std::string win_state_json(const WinState& s);
// A record smaller than 300 x 200 is ignored entirely.
bool restorable_size(const WinState& s);
// The saved position is acceptable on `m` when at least 120 pixels of the window overlap it
// horizontally and its top edge lies from 20 above the monitor's top to 80 above its bottom.
bool position_accepted(const WinState& s, const shell::Monitor& m);

// prefs.json: an object with "start_mode" or an array holding the value. Anything missing or
// invalid gives the default.
Prefs parse_prefs(std::string_view json);
std::string prefs_json(const Prefs& p);
// prefs.json of the data folder, or the default.
Prefs load_prefs();

}  // namespace orvena::window_state
