#pragma once
// Every event the host sends to the page, declared once: emitters name an entry of this table,
// never a string of their own, and the contract tool lists the table.
#include <array>
#include <string_view>

namespace orvena::shell {

struct Event {
  std::string_view name;
  std::string_view payload;  // the payload's type as the page writes it
};

namespace events {
inline constexpr Event kOpenPaths{"open-paths", "string[]"};
inline constexpr Event kWindowResized{"window-resized", "{ width: number; height: number }"};
inline constexpr Event kWindowMoved{"window-moved", "{ x: number; y: number }"};
inline constexpr Event kDragEnter{"drag-enter", "DragPayload"};
inline constexpr Event kDragOver{"drag-over", "{ x: number; y: number }"};
inline constexpr Event kDragLeave{"drag-leave", "Record<string, never>"};
inline constexpr Event kDragDrop{"drag-drop", "DragPayload"};
// The window was asked to close; the page saves and answers with the `close` operation.
inline constexpr Event kCloseRequested{"close-requested", "null"};

inline constexpr std::array kAll{kOpenPaths, kWindowResized, kWindowMoved, kDragEnter,
                                 kDragOver,  kDragLeave,     kDragDrop,    kCloseRequested};
}  // namespace events

}  // namespace orvena::shell
