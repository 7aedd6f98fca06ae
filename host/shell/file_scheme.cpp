#include "shell/file_scheme.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace orvena::shell {
namespace {

struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFree>;

FileAnswer fail(std::string why) {
  FileAnswer a;
  a.error = std::move(why);
  return a;
}

}  // namespace

FileAnswer open_file_address(std::string_view uri) {
  const std::string prefix = std::string(kFileScheme) + "://";
  if (uri.size() < prefix.size() || uri.substr(0, prefix.size()) != prefix) {
    return fail("not a local file address");
  }
  std::string file_uri = "file://" + std::string(uri.substr(prefix.size()));
  GText path(g_filename_from_uri(file_uri.c_str(), nullptr, nullptr));
  if (!path || !*path) return fail("not a local file address");

  int fd = ::open(path.get(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return fail(std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  // Reads of a regular file never block; the flag only mattered for the open itself.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

  FileAnswer a;
  a.fd = fd;
  a.size = static_cast<int64_t>(st.st_size);
  gboolean uncertain = FALSE;
  GText type(g_content_type_guess(path.get(), nullptr, 0, &uncertain));
  GText mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
  a.mime_type = mime ? mime.get() : "application/octet-stream";
  return a;
}

}  // namespace orvena::shell
