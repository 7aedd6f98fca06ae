// Which way the window keeps the screen awake, given what the desktop offers.
#include "shell/screen_awake.h"

#include <gtest/gtest.h>

namespace orvena::shell {
namespace {

using M = AwakeMeans;

TEST(ScreenAwake, TriesWhatIsOfferedBestFirst) {
  struct Case {
    const char* desktop;
    // The cases fix the order of the flags: compositor protocol, session manager, portal, screen
    // saver service. The second and the third both lead to SessionInhibit, so {false, false, true,
    // true} gives SessionInhibit, then ScreenSaver.
    AwakeOffers offers;
    std::vector<M> means;
  } cases[] = {
      {"bare X server or a compositor without the protocol", {}, {}},
      {"wlroots compositor, no session services",
       {true, false, false, false},
       {M::CompositorInhibit}},
      {"compositor with the protocol and a session manager",
       {true, true, false, true},
       {M::CompositorInhibit, M::SessionInhibit, M::ScreenSaver}},
      {"X11 session with a session manager", {false, true, false, false}, {M::SessionInhibit}},
      {"sandboxed, only the portal", {false, false, true, false}, {M::SessionInhibit}},
      {"X11 desktop with only a screen saver service",
       {false, false, false, true},
       {M::ScreenSaver}},
      {"portal and screen saver", {false, false, true, true}, {M::SessionInhibit, M::ScreenSaver}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop);
    // The vectors are compared element by element, so a right set in the wrong order fails too, as
    // does a means nobody offered.
    EXPECT_EQ(awake_means(c.offers), c.means);
  }
}

}  // namespace
}  // namespace orvena::shell
