/*
 * Runs a cancellable one-shot timer on its own thread and calls `show` if it is first to set
 * `ready`.
 */
#include "app/startup.h"

#include <condition_variable>
#include <mutex>

namespace orvena::app {

FallbackShow::FallbackShow(std::atomic<bool>& ready, std::chrono::milliseconds delay,
                           std::function<void()> show)
    : thread_([&ready, delay, show = std::move(show)](std::stop_token stop) {
        std::mutex mu;
        std::condition_variable_any cv;
        std::unique_lock lock(mu);
        // The predicate stays false, so a spurious wake-up cannot end the wait early.
        cv.wait_for(lock, stop, delay, [] { return false; });
        if (stop.stop_requested()) return;
        if (!ready.exchange(true)) show();
      }) {}

FallbackShow::~FallbackShow() = default;  // the jthread requests stop and joins

}  // namespace orvena::app
