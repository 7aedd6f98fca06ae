/* A tiny drag source for the drop tests: a 120x120 window at the top-left corner that drags
 * the files named on its command line as text/uri-list. A desktop drag cannot be scripted
 * otherwise; xdotool moves the pointer from here onto the program's window.
 *
 * With --paint=RRGGBB before the files, the window is filled with that colour. A Wayland compositor
 * places the window where it likes and tells no client where, so a test finds it by its
 * colour in a picture of the screen. With --link, the drag offers only a link to the files,
 * as some sources do, instead of a copy. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

static char** uris;
static GdkRGBA paint;

static void on_get(GtkWidget* w, GdkDragContext* c, GtkSelectionData* data, guint info, guint t,
                   gpointer u) {
  (void)w, (void)c, (void)info, (void)t, (void)u;
  gtk_selection_data_set_uris(data, uris);
}

static gboolean on_draw(GtkWidget* w, cairo_t* cr, gpointer u) {
  (void)w, (void)u;
  cairo_set_source_rgb(cr, paint.red, paint.green, paint.blue);
  cairo_paint(cr);
  return FALSE;
}

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int first = 1;
  gboolean painted = FALSE;
  GdkDragAction actions = GDK_ACTION_COPY;
  for (; first < argc && g_str_has_prefix(argv[first], "--"); ++first) {
    const char* arg = argv[first];
    if (g_str_has_prefix(arg, "--paint=")) {
      char* hex = g_strconcat("#", arg + strlen("--paint="), NULL);
      painted = gdk_rgba_parse(&paint, hex);
      g_free(hex);
      if (!painted) {
        fprintf(stderr, "drag-source: %s is not a colour (RRGGBB)\n", arg);
        return 2;
      }
    } else if (strcmp(arg, "--link") == 0) {
      actions = GDK_ACTION_LINK;
    } else {
      fprintf(stderr, "drag-source: unknown option %s\n", arg);
      return 2;
    }
  }
  uris = g_new0(char*, argc);
  for (int i = first; i < argc; ++i) uris[i - first] = g_filename_to_uri(argv[i], NULL, NULL);
  GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(win), "drag-source");
  gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(win), 120, 120);
  gtk_window_move(GTK_WINDOW(win), 0, 0);
  gtk_window_set_keep_above(GTK_WINDOW(win), TRUE);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(win), box);
  if (painted) g_signal_connect(box, "draw", G_CALLBACK(on_draw), NULL);
  GtkTargetEntry target = {"text/uri-list", 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, actions);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_get), NULL);
  g_signal_connect(win, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
