/*
 * Takes browser features out of a WebKitGTK view: navigation, new windows, downloads and the
 * inspector vanish from context menus, and downloads are cancelled when they start.
 * strip_context_menu() asks context_action_allowed() about each entry that is not a separator and
 * calls itself for submenus. refuse_downloads() works on the whole context, so it also stops
 * downloads that no menu began.
 */
#include "shell/engine_limits.h"

#include <vector>

namespace orvena::shell::gtk {

bool context_action_allowed(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return false;
    // Entries without a listed action stay, custom ones included.
    default:
      return true;
  }
}

bool strip_context_menu(WebKitContextMenu* menu) {
  // Removal waits until the walk is over, since taking an item out would change the list being
  // walked. In Back, separator, Copy, separator, Reload the first separator has no kept entry
  // before it and the second none after it, so only Copy stays.
  std::vector<WebKitContextMenuItem*> drop;
  bool after_entry = false;  // a separator is kept only between two kept entries
  WebKitContextMenuItem* pending_separator = nullptr;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    if (webkit_context_menu_item_is_separator(item)) {
      if (!after_entry || pending_separator) {
        drop.push_back(item);
      } else {
        pending_separator = item;
      }
      continue;
    }
    if (!context_action_allowed(webkit_context_menu_item_get_stock_action(item))) {
      drop.push_back(item);
      continue;
    }
    if (WebKitContextMenu* sub = webkit_context_menu_item_get_submenu(item)) {
      // A submenu left empty takes its parent entry with it.
      if (!strip_context_menu(sub)) {
        drop.push_back(item);
        continue;
      }
    }
    after_entry = true;
    pending_separator = nullptr;
  }
  if (pending_separator) drop.push_back(pending_separator);
  for (auto* item : drop) webkit_context_menu_remove(menu, item);
  return webkit_context_menu_get_n_items(menu) > 0;
}

void refuse_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     webkit_download_cancel(download);
                   }),
                   nullptr);
}

}  // namespace orvena::shell::gtk
