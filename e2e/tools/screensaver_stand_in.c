/* Stands in for a desktop's screen saver on the test's session bus: owns
 * org.freedesktop.ScreenSaver and prints every Inhibit and UnInhibit it is asked, one line each
 * ("ready" once the name is its own, "inhibit COOKIE APP REASON", "uninhibit COOKIE"), so a
 * test can see what keeps the screen awake and when it is let go. */
#include <gio/gio.h>
#include <stdio.h>

static const char* const kInterface =
    "<node><interface name='org.freedesktop.ScreenSaver'>"
    "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
    "</interface></node>";

static guint32 next_cookie = 1;

static void on_call(GDBusConnection* bus, const char* sender, const char* path,
                    const char* interface, const char* method, GVariant* args,
                    GDBusMethodInvocation* call, gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)data;
  if (g_strcmp0(method, "Inhibit") == 0) {
    const char *app, *reason;
    g_variant_get(args, "(&s&s)", &app, &reason);
    guint32 cookie = next_cookie++;
    printf("inhibit %u %s %s\n", cookie, app, reason);
    g_dbus_method_invocation_return_value(call, g_variant_new("(u)", cookie));
  } else {
    guint32 cookie;
    g_variant_get(args, "(u)", &cookie);
    printf("uninhibit %u\n", cookie);
    g_dbus_method_invocation_return_value(call, NULL);
  }
  fflush(stdout);
}

static void on_acquired(GDBusConnection* bus, const char* name, gpointer data) {
  (void)bus, (void)name, (void)data;
  puts("ready");
  fflush(stdout);
}

static void on_lost(GDBusConnection* bus, const char* name, gpointer loop) {
  (void)bus, (void)name;
  g_main_loop_quit(loop);
}

static void on_bus(GDBusConnection* bus, const char* name, gpointer data) {
  (void)name;
  static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterface, NULL);
  g_dbus_connection_register_object(bus, "/org/freedesktop/ScreenSaver", node->interfaces[0],
                                    &vtable, data, NULL, NULL);
}

int main(void) {
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.ScreenSaver", G_BUS_NAME_OWNER_FLAGS_NONE,
                 on_bus, on_acquired, on_lost, loop, NULL);
  g_main_loop_run(loop);
  return 1;
}
