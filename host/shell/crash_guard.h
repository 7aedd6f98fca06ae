#pragma once
// When the web process ends unexpectedly (a decoder fault in a damaged file is enough) the page
// is loaded again: its state is on disk. A page that keeps taking its process down is not
// reloaded for ever; the third crash within a minute ends the attempts.
#include <chrono>
#include <deque>

namespace orvena::shell {

class CrashGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr size_t kCrashes = 3;
  static constexpr std::chrono::seconds kWithin{60};

  // Records one crash at `now`; true when the page may be loaded again.
  bool reload_after_crash(Clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= kWithin) recent_.pop_front();
    recent_.push_back(now);
    return recent_.size() < kCrashes;
  }

 private:
  std::deque<Clock::time_point> recent_;
};

}  // namespace orvena::shell
