// The start-up show-once rule as the program runs it: the fallback timer of host setup against
// the page's app_ready command.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "commands/commands.h"

namespace orvena::app {
namespace {

using namespace std::chrono_literals;

void wait_until(const std::atomic<int>& n, int want) {
  for (int i = 0; i < 2000 && n.load() < want; ++i) std::this_thread::sleep_for(1ms);
}

void app_ready(commands::HostState& s) {
  commands::handle(
      s, "app_ready", commands::Json::object(), [](Result<std::string>) {},
      [](commands::RunsOn, std::function<void()> f) { f(); });
}

TEST(FallbackShow, ShowsOnceWhenThePageNeverReports) {
  std::atomic<bool> ready{false};
  std::atomic<int> shows{0};
  FallbackShow fallback(ready, 10ms, [&] { ++shows; });
  wait_until(shows, 1);
  EXPECT_EQ(shows.load(), 1);
  EXPECT_TRUE(ready.load());
}

TEST(FallbackShow, CancelledWhenDestroyedFirst) {
  std::atomic<bool> ready{false};
  std::atomic<int> shows{0};
  auto t0 = std::chrono::steady_clock::now();
  {
    FallbackShow fallback(ready, kFallbackShowDelay, [&] { ++shows; });
  }
  // Joined at once, not after the eight seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  EXPECT_EQ(shows.load(), 0);
  EXPECT_FALSE(ready.load());
}

// app_ready and the timer racing: exactly one of them shows the window, however they fall.
TEST(FallbackShow, ExactlyOneShowAgainstAppReady) {
  for (int round = 0; round < 200; ++round) {
    std::atomic<bool> ready{false};
    std::atomic<int> shows{0};
    commands::HostState s;
    s.ready = &ready;
    s.show_main_window = [&] { ++shows; };
    {
      FallbackShow fallback(ready, std::chrono::milliseconds(round % 3), [&] { ++shows; });
      if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
      app_ready(s);
      wait_until(shows, 1);
    }
    ASSERT_EQ(shows.load(), 1) << "round " << round;
    app_ready(s);  // a later report changes nothing
    ASSERT_EQ(shows.load(), 1) << "round " << round;
  }
}

}  // namespace
}  // namespace orvena::app
