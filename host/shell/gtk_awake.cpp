// Keeps the screen awake while the page plays a video, by the first means the desktop grants
// (screen_awake.h). Event-loop thread only.
#include <cstring>
#include <optional>

#include "shell/gtk_internal.h"
#include "shell/screen_awake.h"

#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#include <wayland-client.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#endif

namespace orvena::shell::gtk {
namespace {

constexpr const char* kReason = "Playing a video";
constexpr const char* kSaverName = "org.freedesktop.ScreenSaver";
constexpr const char* kSaverPath = "/org/freedesktop/ScreenSaver";

struct Held {
  std::optional<AwakeMeans> means;
#ifdef GDK_WINDOWING_WAYLAND
  zwp_idle_inhibitor_v1* inhibitor = nullptr;
#endif
  guint session_cookie = 0;
  guint32 saver_cookie = 0;
  // Bumped on every release, so an Inhibit answer that arrives after it is handed straight back.
  guint saver_round = 0;
};

Held& held() {
  static Held h;
  return h;
}

GDBusConnection* session_bus() {
  auto& s = state();
  return s.gapp ? g_application_get_dbus_connection(G_APPLICATION(s.gapp)) : nullptr;
}

bool has_owner(GDBusConnection* bus, const char* name) {
  if (!bus) return false;
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner",
                                            g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
                                            G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
  if (!r) return false;
  gboolean owned = FALSE;
  g_variant_get(r, "(b)", &owned);
  g_variant_unref(r);
  return owned != FALSE;
}

#ifdef GDK_WINDOWING_WAYLAND
void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) != 0) return;
  *static_cast<zwp_idle_inhibit_manager_v1**>(data) = static_cast<zwp_idle_inhibit_manager_v1*>(
      wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}

// The compositor's idle-inhibit manager, or null when it offers none. Asked once: a compositor
// does not gain the protocol while it runs.
zwp_idle_inhibit_manager_v1* inhibit_manager(GdkDisplay* display) {
  static bool asked = false;
  static zwp_idle_inhibit_manager_v1* manager = nullptr;
  if (asked || !GDK_IS_WAYLAND_DISPLAY(display)) return manager;
  asked = true;
  wl_display* wl = gdk_wayland_display_get_wl_display(display);
  // The registry gets a queue of its own: a round trip on GDK's queue would dispatch GDK's
  // events from inside this call.
  wl_event_queue* queue = wl_display_create_queue(wl);
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(wl));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  wl_registry* registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  static const wl_registry_listener listener{on_global, on_global_remove};
  wl_registry_add_listener(registry, &listener, &manager);
  wl_display_roundtrip_queue(wl, queue);
  wl_registry_destroy(registry);
  // Neither the manager nor its inhibitors have events; back on the default queue, nothing
  // is left on the one about to go.
  if (manager) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), nullptr);
  wl_event_queue_destroy(queue);
  return manager;
}

wl_surface* window_surface() {
  GtkWindow* w = state().window;
  GdkWindow* gw = w ? gtk_widget_get_window(GTK_WIDGET(w)) : nullptr;
  return gw && GDK_IS_WAYLAND_WINDOW(gw) ? gdk_wayland_window_get_wl_surface(gw) : nullptr;
}
#endif

AwakeOffers offers() {
  AwakeOffers o;
#ifdef GDK_WINDOWING_WAYLAND
  GtkWindow* w = state().window;
  if (w) o.compositor_inhibit = inhibit_manager(gtk_widget_get_display(GTK_WIDGET(w))) != nullptr;
#endif
  GDBusConnection* bus = session_bus();
  o.session_manager = has_owner(bus, "org.gnome.SessionManager");
  o.portal = has_owner(bus, "org.freedesktop.portal.Desktop");
  o.screensaver = has_owner(bus, kSaverName);
  return o;
}

void saver_call(const char* method, GVariant* args, GAsyncReadyCallback done, gpointer data) {
  g_dbus_connection_call(session_bus(), kSaverName, kSaverPath, kSaverName, method, args, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, done, data);
}

void on_saver_inhibit(GObject* bus, GAsyncResult* result, gpointer round) {
  GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (!r) return;  // refused: the screen may blank, playback goes on
  guint32 cookie = 0;
  g_variant_get(r, "(u)", &cookie);
  g_variant_unref(r);
  Held& h = held();
  if (GPOINTER_TO_UINT(round) == h.saver_round) {
    h.saver_cookie = cookie;
  } else {
    saver_call("UnInhibit", g_variant_new("(u)", cookie), nullptr, nullptr);
  }
}

// True once the means holds the screen (for the screen saver: once asked; its answer comes
// later).
bool take(AwakeMeans means) {
  auto& s = state();
  Held& h = held();
  switch (means) {
    case AwakeMeans::CompositorInhibit: {
#ifdef GDK_WINDOWING_WAYLAND
      wl_surface* surface = window_surface();
      zwp_idle_inhibit_manager_v1* manager =
          inhibit_manager(gtk_widget_get_display(GTK_WIDGET(s.window)));
      if (!surface || !manager) return false;
      h.inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(manager, surface);
      wl_display_flush(
          gdk_wayland_display_get_wl_display(gtk_widget_get_display(GTK_WIDGET(s.window))));
      return h.inhibitor != nullptr;
#else
      return false;
#endif
    }
    case AwakeMeans::SessionInhibit:
      h.session_cookie =
          gtk_application_inhibit(s.gapp, s.window, GTK_APPLICATION_INHIBIT_IDLE, kReason);
      return h.session_cookie != 0;
    case AwakeMeans::ScreenSaver:
      saver_call("Inhibit", g_variant_new("(ss)", s.app->app_id.c_str(), kReason), on_saver_inhibit,
                 GUINT_TO_POINTER(h.saver_round));
      return true;
  }
  return false;
}

const char* means_name(AwakeMeans m) {
  switch (m) {
    case AwakeMeans::CompositorInhibit:
      return "compositor";
    case AwakeMeans::SessionInhibit:
      return "session";
    case AwakeMeans::ScreenSaver:
      return "screensaver";
  }
  return "";
}

}  // namespace

Json hold_screen_awake() {
  auto& s = state();
  Held& h = held();
  if (h.means) return means_name(*h.means);
  if (!s.window || !s.gapp) return nullptr;
  for (AwakeMeans m : awake_means(offers())) {
    if (take(m)) {
      h.means = m;
      return means_name(m);
    }
  }
  return nullptr;
}

void release_screen_awake() {
  Held& h = held();
  if (!h.means) return;
  switch (*h.means) {
    case AwakeMeans::CompositorInhibit:
#ifdef GDK_WINDOWING_WAYLAND
      if (h.inhibitor) {
        zwp_idle_inhibitor_v1_destroy(h.inhibitor);
        h.inhibitor = nullptr;
        wl_display_flush(gdk_wayland_display_get_wl_display(gdk_display_get_default()));
      }
#endif
      break;
    case AwakeMeans::SessionInhibit:
      if (h.session_cookie) gtk_application_uninhibit(state().gapp, h.session_cookie);
      h.session_cookie = 0;
      break;
    case AwakeMeans::ScreenSaver:
      ++h.saver_round;
      if (h.saver_cookie) {
        saver_call("UnInhibit", g_variant_new("(u)", h.saver_cookie), nullptr, nullptr);
        // The window may be closing: the call must leave before the process ends.
        if (GDBusConnection* bus = session_bus())
          g_dbus_connection_flush_sync(bus, nullptr, nullptr);
      }
      h.saver_cookie = 0;
      break;
  }
  h.means.reset();
}

}  // namespace orvena::shell::gtk
