#include "files/fs_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "common/text.h"

namespace orvena::files::detail {

PathParts split_path(std::string_view path) {
  // Trailing slashes and "." components do not name anything themselves.
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == ".") return {};
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      if (path.empty()) path = "/";
      continue;
    }
    break;
  }
  if (path.empty() || path == "/") return {};
  size_t slash = path.rfind('/');
  PathParts out;
  if (slash == std::string_view::npos) {
    out.name = std::string(path);
  } else {
    out.name = std::string(path.substr(slash + 1));
    std::string_view parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    out.parent = parent.empty() ? "/" : std::string(parent);
  }
  if (out.name == "..") out.name.clear();
  return out;
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string name_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return text::to_lower_full(name.substr(dot + 1));
}

std::string file_stem(std::string_view name) {
  if (name == "..") return std::string(name);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

std::optional<std::vector<std::string>> list_folder(const std::string& dir) {
  if (dir.empty() || has_nul(dir)) return std::nullopt;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
  }
  ::closedir(d);
  return names;
}

namespace {
// The operating system's own text, which the page receives unchanged.
Error os_error(int err) { return make_error(std::strerror(err)); }
}  // namespace

Result<std::string> read_file(const std::string& path) {
  if (has_nul(path)) return os_error(ENOENT);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return os_error(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return os_error(err);
  }
  // Devices and pipes could block the caller or never end.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
    return make_error("not a regular file");
  }
  std::string data;
  // One byte of room beyond the size lets the final read see the end without a reallocation.
  data.resize(static_cast<size_t>(st.st_size) + 1);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() + 65536);  // the file grew
    ssize_t n = ::read(fd, data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return os_error(err);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  ::close(fd);
  data.resize(used);
  return data;
}

namespace {
Result<void> write_all(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return os_error(err);
    }
    done += static_cast<size_t>(n);
  }
  // Delayed write errors (NFS, quota) surface at close.
  if (::close(fd) != 0) return os_error(errno);
  return {};
}

std::string random_suffix() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(x));
  return buf;
}
}  // namespace

Result<void> write_file(const std::string& path, std::string_view bytes) {
  if (has_nul(path)) return os_error(EINVAL);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return os_error(errno);
  return write_all(fd, bytes);
}

Result<void> write_file_replacing(const std::string& path, std::string_view bytes) {
  if (has_nul(path)) return os_error(EINVAL);
  PathParts parts = split_path(path);
  if (parts.name.empty()) return os_error(EISDIR);
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    tmp = join(parts.parent.empty() ? "." : parts.parent,
               "." + parts.name + "." + random_suffix() + ".tmp");
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return os_error(errno);
  }
  if (fd < 0) return os_error(EEXIST);
  auto written = write_all(fd, bytes);
  if (written && ::rename(tmp.c_str(), path.c_str()) != 0) written = os_error(errno);
  // The temporary file is ours alone; on failure it goes, and `path` was never touched.
  if (!written) ::unlink(tmp.c_str());
  return written;
}

}  // namespace orvena::files::detail
