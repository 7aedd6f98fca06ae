// Linux (XDG, GIO) implementation of the platform interface.
#include <dirent.h>
#include <gio/gio.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/glib_ptr.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace orvena::platform {
namespace {

// The home folder, read afresh each time (GLib's g_get_home_dir caches the first answer).
std::optional<fs::path> home_folder() {
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return fs::path(home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir == '/') {
    return fs::path(found->pw_dir);
  }
  return std::nullopt;
}

// An XDG base folder: the variable when it holds an absolute path (relative values are invalid
// and ignored), else the default below the home folder.
std::optional<fs::path> xdg_base(const char* var, const char* below_home) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return fs::path(v);
  auto home = home_folder();
  if (!home) return std::nullopt;
  return *home / below_home;
}

Result<fs::path> app_folder(std::optional<fs::path> base, const char* what) {
  if (!base) return make_error(std::string("the ") + what + " folder cannot be determined");
  fs::path dir = *base / kAppIdentifier;
  // The XDG base-directory rules ask for private folders when the program creates them.
  auto made = make_folders(dir.native(), 0700);
  if (!made) return made.error();
  return dir;
}

// One value of user-dirs.dirs: "$HOME/rest" or "/absolute", in double quotes, shell-escaped.
std::optional<fs::path> parse_user_dir_value(std::string_view v, const fs::path* home) {
  if (v.size() < 2 || v.front() != '"') return std::nullopt;
  size_t close = v.rfind('"');
  if (close == 0) return std::nullopt;
  std::string_view quoted = v.substr(1, close - 1);
  std::string value;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    value.push_back(quoted[i]);
  }
  std::string out;
  if (quoted.substr(0, 5) == "$HOME") {
    if (!home) return std::nullopt;
    std::string rest = value.substr(5);
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    out = home->native() + rest;
  } else if (!value.empty() && value.front() == '/') {
    out = value;
  } else {
    return std::nullopt;
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return fs::path(out);
}

// The user folder `key` (PICTURES, VIDEOS) from $XDG_CONFIG_HOME/user-dirs.dirs, read on every
// call: GLib's own lookup caches the file and is not safe to reload from several threads.
std::optional<fs::path> user_dir(std::string_view key) {
  auto config = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  auto content = read_file((*config / "user-dirs.dirs").native());
  if (!content) return std::nullopt;
  std::istringstream in(std::move(*content));
  auto home = home_folder();
  std::string want = "XDG_" + std::string(key) + "_DIR";
  std::optional<fs::path> found;
  std::string line;
  while (std::getline(in, line)) {
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (l.substr(0, want.size()) != want) continue;
    l.remove_prefix(want.size());
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    if (l.empty() || l.front() != '=') continue;
    l.remove_prefix(1);
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r'))
      l.remove_suffix(1);
    // The last valid line wins, as when the file is sourced by a shell.
    if (auto p = parse_user_dir_value(l, home ? &*home : nullptr)) found = std::move(p);
  }
  return found;
}

std::string absolute_text(const std::string& path) {
  GCharPtr abs(g_canonicalize_filename(path.c_str(), nullptr));
  return abs.get();
}

Result<void> launch_default_for(const std::string& abs_path) {
  GError* raw = nullptr;
  GCharPtr uri(g_filename_to_uri(abs_path.c_str(), nullptr, &raw));
  if (!uri) {
    GErrorPtr e(raw);
    return make_error(e->message);
  }
  // The URI is handed to the application as one argument: no shell, no re-parsing.
  if (!g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw)) {
    GErrorPtr e(raw);
    return make_error(e ? e->message : "no application could be started");
  }
  return {};
}

// How long the file manager may take to answer ShowItems. A file manager that D-Bus is still
// starting may not answer in time; the request has been delivered, so that counts as started.
constexpr int kShowItemsTimeoutMs = 3000;

// One reveal in flight: the steps run as callbacks of the caller's main context.
struct Reveal {
  std::string abs_path;
  std::function<void(Result<void>)> done;

  static void start(std::unique_ptr<Reveal> r) {
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &Reveal::on_bus, r.release());
  }

  static void on_bus(GObject*, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Reveal> r(static_cast<Reveal*>(data));
    GError* raw = nullptr;
    GObjectPtr<GDBusConnection> bus(g_bus_get_finish(res, &raw));
    GErrorPtr e(raw);
    GCharPtr uri(g_filename_to_uri(r->abs_path.c_str(), nullptr, nullptr));
    if (!bus || !uri) return open_folder(std::move(r));
    const char* uris[] = {uri.get(), nullptr};
    g_dbus_connection_call(
        bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kShowItemsTimeoutMs, nullptr, &Reveal::on_shown, r.release());
  }

  static void on_shown(GObject* bus, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Reveal> r(static_cast<Reveal*>(data));
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), res, &raw));
    GErrorPtr e(raw);
    if (reply || (e && g_error_matches(e.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT))) {
      return r->done(Result<void>());
    }
    // No file manager answers on the bus: open the containing folder instead.
    open_folder(std::move(r));
  }

  static void open_folder(std::unique_ptr<Reveal> r) {
    GCharPtr dir(g_path_get_dirname(r->abs_path.c_str()));
    GError* raw = nullptr;
    GCharPtr uri(g_filename_to_uri(dir.get(), nullptr, &raw));
    if (!uri) {
      GErrorPtr e(raw);
      return r->done(make_error(e->message));
    }
    // The URI is handed to the application as one argument: no shell, no re-parsing.
    g_app_info_launch_default_for_uri_async(uri.get(), nullptr, nullptr, &Reveal::on_launched,
                                            r.release());
  }

  static void on_launched(GObject*, GAsyncResult* res, gpointer data) {
    std::unique_ptr<Reveal> r(static_cast<Reveal*>(data));
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri_finish(res, &raw)) return r->done(Result<void>());
    GErrorPtr e(raw);
    r->done(make_error(e ? e->message : "no application could be started"));
  }
};

std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view c = path.substr(i, j - i);
    if (!c.empty() && c != ".") out.emplace_back(c);
    i = j + 1;
  }
  return out;
}

std::string user_name() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name) {
    return found->pw_name;
  }
  const char* u = std::getenv("USER");
  return u ? u : "";
}

}  // namespace

Result<fs::path> data_folder() {
  return app_folder(xdg_base("XDG_DATA_HOME", ".local/share"), "data");
}

Result<fs::path> local_data_folder() {
  return app_folder(xdg_base("XDG_CACHE_HOME", ".cache"), "local data");
}

std::optional<fs::path> pictures_folder() { return user_dir("PICTURES"); }

std::optional<fs::path> videos_folder() { return user_dir("VIDEOS"); }

void reveal_in_file_manager(const std::string& path, std::function<void(Result<void>)> done) {
  auto r = std::make_unique<Reveal>();
  r->abs_path = absolute_text(path);
  r->done = std::move(done);
  Reveal::start(std::move(r));
}

Result<void> open_with_default_app(const std::string& path) {
  return launch_default_for(absolute_text(path));
}

std::optional<std::string> canonical_path(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

std::string volume_root(const std::string& path, const MountFolders& where) {
  if (path.empty() || path.front() != '/') return {};
  auto c = components(path);
  const std::string user = where.user.empty() ? user_name() : where.user;
  auto starts_with = [&](const std::vector<std::string>& prefix) {
    return prefix.size() <= c.size() && std::equal(prefix.begin(), prefix.end(), c.begin());
  };
  size_t depth = 0;
  if (auto run = components(where.run_media); starts_with(run)) {
    depth = run.size() + 2;  // /run/media/USER/LABEL
  } else if (auto media = components(where.media); starts_with(media)) {
    // /media/USER/LABEL (udisks) or /media/LABEL (older auto-mounters, fstab entries).
    depth = media.size() + (c.size() > media.size() && c[media.size()] == user ? 2 : 1);
  } else if (auto mnt = components(where.mnt); starts_with(mnt)) {
    depth = mnt.size() + 1;
  }
  // A path that is itself the mount folder or lies beside it (a file directly in /mnt or in
  // /media/USER) depends on no removable disk.
  if (depth == 0 || c.size() <= depth) return "/";
  std::string root;
  for (size_t i = 0; i < depth; ++i) root += "/" + c[i];
  return root;
}

bool volume_present(const std::string& root) {
  if (root.empty()) return false;
  if (root == "/") return true;
  struct stat st {};
  if (::stat(root.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return true;
  struct stat parent {};
  std::string up = root + "/..";
  if (::stat(up.c_str(), &parent) == 0 &&
      (st.st_dev != parent.st_dev || st.st_ino == parent.st_ino))
    return true;  // something is mounted here
  // Not a mount point: an unplugged disk's leftover only while it is empty.
  DIR* d = ::opendir(root.c_str());
  if (!d) return false;
  bool empty = true;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") {
      empty = false;
      break;
    }
  }
  ::closedir(d);
  return !empty;
}

}  // namespace orvena::platform
