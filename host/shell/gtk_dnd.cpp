// File drops on the web view: the shell takes text/uri-list drags away from the engine and
// hands the page local paths as the drag-enter/over/leave/drop events.
#include "platform/platform.h"
#include "shell/gtk_internal.h"
#include "shell/gtk_ptr.h"

namespace orvena::shell::gtk {
namespace {

// True from the drag-enter sent to the page until the leave or the drop. GTK has no enter signal,
// so on_motion uses this to spot the first motion of a drag.
bool in_drag = false;
GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

bool carries_files(GdkDragContext* ctx) {
  for (GList* l = gdk_drag_context_list_targets(ctx); l; l = l->next) {
    if (GDK_POINTER_TO_ATOM(l->data) == uri_list()) return true;
  }
  return false;
}

gboolean on_motion(GtkWidget*, GdkDragContext* ctx, gint x, gint y, guint time, gpointer) {
  if (!carries_files(ctx)) return FALSE;  // let the engine handle text and other drags
  gdk_drag_status(ctx, GDK_ACTION_COPY, time);
  if (!in_drag) {
    in_drag = true;
    // The paths are empty here because the data is requested only at the drop.
    emit(events::kDragEnter, {{"paths", Json::array()}, {"x", x}, {"y", y}});
  }
  emit(events::kDragOver, {{"x", x}, {"y", y}});
  return TRUE;
}

// GTK also emits drag-leave just before drag-drop, so for a drop the page gets drag-leave first
// and then drag-drop with the paths.
void on_leave(GtkWidget*, GdkDragContext* ctx, guint, gpointer) {
  if (!in_drag || !carries_files(ctx)) return;
  in_drag = false;
  emit(events::kDragLeave, Json::object());
}

// Only asks for the data, which arrives later in on_data. Returning TRUE claims the drop, and
// on_data then has to end it with gtk_drag_finish.
gboolean on_drop(GtkWidget* widget, GdkDragContext* ctx, gint, gint, guint time, gpointer) {
  if (!carries_files(ctx)) return FALSE;
  gtk_drag_get_data(widget, ctx, uri_list(), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* ctx, gint x, gint y, GtkSelectionData* data, guint,
             guint time, gpointer) {
  if (gtk_selection_data_get_target(data) != uri_list()) return;
  // Keeps the engine's own handler from taking the same data and finishing the drag a second time.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  in_drag = false;
  Json paths = Json::array();
  gchar** uris = gtk_selection_data_get_uris(data);
  for (int i = 0; uris && uris[i]; ++i) {
    // An address that is not a local file, such as an http link, gives null and is left out. If
    // nothing remains, the drag is finished as failed, yet the page still gets drag-drop with an
    // empty list.
    GtkString path(g_filename_from_uri(uris[i], nullptr, nullptr));
    if (path) paths.push_back(platform::path_to_page(path.get()));
  }
  g_strfreev(uris);
  gtk_drag_finish(ctx, !paths.empty(), FALSE, time);
  emit(events::kDragDrop, {{"paths", paths}, {"x", x}, {"y", y}});
}

}  // namespace

void install_drag_and_drop(GtkWidget* view) {
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), nullptr);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), nullptr);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), nullptr);
}

}  // namespace orvena::shell::gtk
