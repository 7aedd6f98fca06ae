/*
 * Keeps the placement record and the tracking switch in memory only; restoring, recording, saving
 * and start-mode calls return without touching a window or file.
 */
#include "window_state/window_state.h"
namespace orvena::window_state {
std::optional<WinState> WinTracker::last() const { std::lock_guard l(mu_); return last_; }
void WinTracker::set_last(const WinState& s) { std::lock_guard l(mu_); last_ = s; }
void restore_window_state(WinTracker&, shell::Window&) {}
void apply_start_mode(shell::Window&) {}
void record_window_state(WinTracker&, shell::Window&, bool) {}
void save_window_state(WinTracker&) {}
void start_placement_flusher(WinTracker&) {}
// The flag is stored, but record_window_state here never reads it.
void set_window_tracking(WinTracker& t, bool e) { t.enabled = e; }
void set_start_mode(const std::string&) {}
}  // namespace orvena::window_state
