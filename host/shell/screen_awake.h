#pragma once
// How the window keeps the screen from blanking while a video plays. Which way works is learnt
// at run time from what the display and the session bus offer, never from the session's name:
// the same desktop can run with or without any of them. Pure, so the rule is testable without
// a display.
#include <vector>

namespace orvena::shell {

enum class AwakeMeans {
  // The compositor's idle-inhibit protocol on the window's surface (Wayland).
  CompositorInhibit,
  // The session manager, or the desktop portal where GTK routes to it.
  SessionInhibit,
  // org.freedesktop.ScreenSaver on the session bus (screen lockers of X11 desktops).
  ScreenSaver,
};

struct AwakeOffers {
  bool compositor_inhibit = false;  // the Wayland registry lists zwp_idle_inhibit_manager_v1
  bool session_manager = false;     // org.gnome.SessionManager has an owner
  bool portal = false;              // org.freedesktop.portal.Desktop has an owner
  bool screensaver = false;         // org.freedesktop.ScreenSaver has an owner
};

// The means to try, best first; the next is tried when one is refused. Empty: nothing on this
// desktop listens, and the screen may blank.
std::vector<AwakeMeans> awake_means(const AwakeOffers& offers);

}  // namespace orvena::shell
