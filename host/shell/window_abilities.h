#pragma once
// What the desktop lets the window do to itself. The answer comes from the display the window
// is on, asked at run time: a session's name says nothing about what its compositor or window
// manager actually honours. Pure, so the rule is testable without a display.
namespace orvena::shell {

enum class DisplayKind { X11, Wayland, Other };

struct DisplayFacts {
  DisplayKind kind = DisplayKind::Other;
  // X11 only: the window manager lists _NET_WM_STATE_ABOVE among the hints it supports.
  bool manager_keeps_above = false;
};

struct WindowAbilities {
  bool keep_above = false;    // "Always on top" can take effect
  bool place_itself = false;  // the window can read and set its own position on the screen
};

WindowAbilities window_abilities(const DisplayFacts& facts);

}  // namespace orvena::shell
