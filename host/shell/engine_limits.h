#pragma once
// What the engine may do on its own beside the page. The page draws its own menus; the engine's
// appears only where the page has not taken the right button yet (an early error screen) and
// must not offer to reload, navigate or download. Nothing is ever saved by the engine itself.
#include <webkit2/webkit2.h>

namespace orvena::shell::gtk {

// Whether an entry of the engine's menu may stay: editing, clipboard and media entries do;
// navigation (back, forward, stop, reload, open in a new window), downloads and the inspector
// do not.
bool context_action_allowed(WebKitContextMenuAction action);

// Removes the entries that may not stay, and the separators they leave at the ends or doubled.
// Returns false when nothing is left to show.
bool strip_context_menu(WebKitContextMenu* menu);

// Cancels every download of `context` as it starts: a link with a download attribute or the
// engine's own "Download Video" would otherwise write into the user's Downloads folder behind
// the program's back.
void refuse_downloads(WebKitWebContext* context);

}  // namespace orvena::shell::gtk
