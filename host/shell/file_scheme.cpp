#include "shell/file_scheme.h"

#include <gio/gio.h>

#include "platform/glib_ptr.h"
#include "platform/platform.h"

namespace orvena::shell {
namespace {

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
  platform::GCharPtr uri_path(g_filename_from_uri(file_uri.c_str(), nullptr, nullptr));
  if (!uri_path || !*uri_path) return fail("not a local file address");
  // The page builds the address from a path in its own form.
  const std::string path = platform::path_from_page(uri_path.get());

  auto file = platform::open_regular_file(path);
  if (!file) return fail(file.error().message);

  FileAnswer a;
  a.size = static_cast<int64_t>(file->size);
  gboolean uncertain = FALSE;
  // No content is passed, so the name alone decides the type.
  platform::GCharPtr type(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
  platform::GCharPtr mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
  a.mime_type = mime ? mime.get() : "application/octet-stream";
  a.fd = file->fd.release();
  return a;
}

}  // namespace orvena::shell
