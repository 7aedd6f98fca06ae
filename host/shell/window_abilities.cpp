#include "shell/window_abilities.h"

namespace orvena::shell {

// A Wayland compositor decides where every window goes and tells no client where it is, and
// GTK 3 speaks no protocol that keeps a window above others. An X11 window places itself, but
// staying on top is the window manager's to grant, and one that does not list the hint would
// silently ignore the request. Any other backend is given neither.
WindowAbilities window_abilities(const DisplayFacts& facts) {
  switch (facts.kind) {
    case DisplayKind::X11:
      return {facts.manager_keeps_above, true};
    case DisplayKind::Wayland:
    case DisplayKind::Other:
      break;
  }
  return {false, false};
}

}  // namespace orvena::shell
