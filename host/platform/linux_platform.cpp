// Linux (XDG) implementation of the platform interface.
#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/text.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace orvena::platform {
namespace {

std::optional<fs::path> env_dir(const char* var, const char* fallback_below_home) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return fs::path(v);
  const char* home = std::getenv("HOME");
  if (!home || !*home) home = g_get_home_dir();
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / fallback_below_home;
}

Result<fs::path> ensure_folder(std::optional<fs::path> base) {
  if (!base) return make_error("the application data folder cannot be determined");
  fs::path dir = *base / kAppIdentifier;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return make_error(ec.message());
  return dir;
}

std::optional<fs::path> special_dir(GUserDirectory which) {
  // GLib caches the user directories; reload so that every call sees the current setting.
  g_reload_user_special_dirs_cache();
  const char* d = g_get_user_special_dir(which);
  if (!d || !*d) return std::nullopt;
  return fs::path(d);
}

}  // namespace

Result<fs::path> data_folder() { return ensure_folder(env_dir("XDG_DATA_HOME", ".local/share")); }

Result<fs::path> local_data_folder() { return ensure_folder(env_dir("XDG_CACHE_HOME", ".cache")); }

std::optional<fs::path> pictures_folder() { return special_dir(G_USER_DIRECTORY_PICTURES); }

std::optional<fs::path> videos_folder() { return special_dir(G_USER_DIRECTORY_VIDEOS); }

Result<void> replace_file(const fs::path& tmp, const fs::path& target) {
  if (::rename(tmp.c_str(), target.c_str()) != 0) return make_error(std::strerror(errno));
  // The rename is only durable once the folder entry itself reaches the disk.
  int dfd = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

std::optional<std::string> canonical_path(const std::string& path) {
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) return std::nullopt;
  return std::string(buf);
}

std::string path_to_text(const fs::path& p) { return text::sanitize_utf8(p.native()); }

}  // namespace orvena::platform
