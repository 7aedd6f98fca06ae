#include "window_state/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace orvena::window_state::detail {

std::optional<std::string> read_file(const fs::path& path) {
  // A folder opens but cannot be read, and the file buffer reports that by throwing.
  try {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

namespace {

Error errno_error(const char* what) {
  return make_error(std::string(what) + ": " + std::strerror(errno));
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

Result<void> write_file_replacing(const fs::path& target, std::string_view bytes) {
  // Unique per process and call: two processes (a lone instance without a session bus beside
  // another) or two threads never share a temporary file.
  static std::atomic<unsigned long> counter{0};
  fs::path tmp = target;
  tmp += "." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1)) + ".tmp";

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno_error("create");
  bool ok = write_all(fd, bytes);
  Error err = ok ? Error{} : errno_error("write");
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno_error("fsync");
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno_error("close");
  }
  if (ok) {
    auto r = platform::replace_file(tmp, target);
    if (r) return {};
    err = r.error();
  }
  ::unlink(tmp.c_str());
  return err;
}

}  // namespace orvena::window_state::detail
