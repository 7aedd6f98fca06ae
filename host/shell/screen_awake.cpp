#include "shell/screen_awake.h"

namespace orvena::shell {

// The compositor is what blanks a Wayland screen, so asking it directly is surest, and it ends
// with the surface: a crashed or closed window never leaves the screen held awake. The session
// manager (or the portal) comes next, as the desktop's own way; a bare screen saver service,
// what X11 desktops without a session manager run, last.
std::vector<AwakeMeans> awake_means(const AwakeOffers& offers) {
  std::vector<AwakeMeans> out;
  if (offers.compositor_inhibit) out.push_back(AwakeMeans::CompositorInhibit);
  if (offers.session_manager || offers.portal) out.push_back(AwakeMeans::SessionInhibit);
  if (offers.screensaver) out.push_back(AwakeMeans::ScreenSaver);
  return out;
}

}  // namespace orvena::shell
