#pragma once
// The show-once rule of start-up: the page shows the window once it has drawn (app_ready), and
// a page that never gets that far still has its window shown after a while. Whichever comes
// first swaps `ready` and shows; the other does nothing.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace orvena::app {

inline constexpr std::chrono::milliseconds kFallbackShowDelay = std::chrono::seconds(8);

// Waits `delay`, then calls `show` (on its own thread) unless `ready` was set meanwhile.
// Destroying it cancels a wait still running and joins; `ready` must outlive it.
class FallbackShow {
 public:
  FallbackShow(std::atomic<bool>& ready, std::chrono::milliseconds delay,
               std::function<void()> show);
  ~FallbackShow();
  FallbackShow(const FallbackShow&) = delete;
  FallbackShow& operator=(const FallbackShow&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace orvena::app
