// What the window may do to itself on each kind of display: the rule behind the page's
// "Always on top" entry and the placement restore.
#include "shell/window_abilities.h"

#include <gtest/gtest.h>

namespace orvena::shell {
namespace {

TEST(WindowAbilities, FollowTheDisplayAndItsManager) {
  struct Case {
    DisplayFacts facts;
    bool keep_above;
    bool place_itself;
  } cases[] = {
      {{DisplayKind::X11, true}, true, true},
      // No window manager, or one without the hint: the request would silently do nothing.
      {{DisplayKind::X11, false}, false, true},
      // Whatever a Wayland compositor claims, GTK 3 has no way to ask it.
      {{DisplayKind::Wayland, true}, false, false},
      {{DisplayKind::Wayland, false}, false, false},
      {{DisplayKind::Other, true}, false, false},
  };
  for (const auto& c : cases) {
    auto a = window_abilities(c.facts);
    SCOPED_TRACE(static_cast<int>(c.facts.kind) * 10 + c.facts.manager_keeps_above);
    EXPECT_EQ(a.keep_above, c.keep_above);
    EXPECT_EQ(a.place_itself, c.place_itself);
  }
}

}  // namespace
}  // namespace orvena::shell
