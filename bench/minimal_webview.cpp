// The floor for start-up: a bare GTK + WebKitGTK program that loads a blank page in a hidden
// window and shows the window as soon as the page's script runs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static GtkWidget* window;

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Minimal");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 780);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-received::ready",
                   G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
                     gtk_widget_show(window);
                   }),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler(ucm, "ready");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(ucm);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
                            "<!doctype html><body><script>"
                            "window.webkit.messageHandlers.ready.postMessage('');</script></body>",
                            "about:blank");
  gtk_main();
  return 0;
}
