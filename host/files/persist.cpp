// Persistent files: the page's document, thumbnails, screenshots, and handing files to the
// desktop.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/text.h"
#include "files/base64.h"
#include "files/files.h"
#include "files/fs_util.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace orvena::files {
namespace {

Result<fs::path> state_file() {
  auto dir = platform::data_folder();
  if (!dir) return dir.error();
  return *dir / "state.json";
}

// Characters no Windows file name may hold; replaced everywhere so names stay portable.
std::string screenshot_name(std::string name) {
  for (auto& c : name) {
    if (std::strchr("\\/:*?\"<>|", c) && c != '\0') c = '_';
  }
  return name;
}

// Readers and a power cut see the whole image or none, never a truncated one.
Result<std::string> write_bytes(const fs::path& folder, const std::string& name,
                                std::string_view bytes) {
  if (name.empty() || name == "." || name == "..") return make_error(std::strerror(EISDIR));
  fs::path target = folder / name;
  auto written = platform::replace_file_contents(target.native(), bytes);
  if (!written) return written.error();
  return platform::path_to_page(target.native());
}

Result<std::string> write_decoded(const fs::path& folder, const std::string& name,
                                  const std::string& base64) {
  auto bytes = decode_base64(base64);
  if (!bytes) return bytes.error();
  return write_bytes(folder, name, *bytes);
}

Result<fs::path> thumbs_folder() {
  auto local = platform::local_data_folder();
  if (!local) return local.error();
  fs::path thumbs = *local / "thumbs";
  auto made = platform::make_folders(thumbs.native());
  if (!made) return made.error();
  return thumbs;
}

constexpr int kAsideNames = 1000;

// Moves the file to "<name>.unreadable", or "<name>.unreadable-2" and so on when taken; an
// earlier file set aside is never replaced.
Result<void> set_aside(const fs::path& file) {
  for (int n = 1; n <= kAsideNames; ++n) {
    fs::path aside = file;
    aside += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
    auto moved = platform::rename_if_free(file, aside);
    if (!moved) return moved.error();
    if (*moved) return {};
  }
  return make_error(std::strerror(EEXIST));
}

}  // namespace

Result<std::optional<std::string>> load_state() {
  auto path = state_file();
  if (!path) return path.error();
  // Only a missing file means "no document"; one that cannot be reached right now must not
  // look absent, or the page would start from defaults and save them over it.
  auto info = platform::file_info(path->native());
  if (!info) return info.error();
  if (!*info) return std::optional<std::string>();
  auto data = platform::read_file(path->native());
  if (!data) return data.error();
  // Blank text is an empty document; anything else must parse, or the page would start on
  // defaults and its first save would replace the user's history.
  const bool blank = data->find_first_not_of(" \t\r\n") == std::string::npos;
  if (!text::is_valid_utf8(*data) || (!blank && !nlohmann::json::accept(*data))) {
    // Not a document the page could ever read. Kept under a name of its own next to it, so
    // the bytes survive for the user while the next start begins a clean document.
    auto moved = set_aside(*path);
    if (!moved) return moved.error();
    return std::optional<std::string>();
  }
  return std::optional<std::string>(std::move(*data));
}

Result<void> save_state(const std::string& data) {
  auto path = state_file();
  if (!path) return path.error();
  // Readers, a killed program and a power cut all see the old document or the new one.
  return platform::replace_file_contents(path->native(), data);
}

Result<std::string> save_thumb(const std::string& key, const std::string& base64_jpeg) {
  auto thumbs = thumbs_folder();
  if (!thumbs) return thumbs.error();
  return write_decoded(*thumbs, text::fnv1a_text_id(key) + ".jpg", base64_jpeg);
}

Result<std::string> store_thumb(const std::string& key, std::string_view jpeg) {
  auto thumbs = thumbs_folder();
  if (!thumbs) return thumbs.error();
  return write_bytes(*thumbs, text::fnv1a_text_id(key) + ".jpg", jpeg);
}

Result<RepairTarget> repair_target(const std::string& path) {
  auto info = platform::file_info(path);
  if (!info) return info.error();
  if (!*info) return make_error(std::strerror(ENOENT));
  if ((*info)->kind != platform::FileKind::Regular) return make_error("not a regular file");
  auto local = platform::local_data_folder();
  if (!local) return local.error();
  fs::path folder = *local / "repaired";
  auto made = platform::make_folders(folder.native());
  if (!made) return made.error();
  const auto& i = **info;
  RepairTarget t;
  t.folder = folder.native();
  t.stem = text::fnv1a_text_id(path + '\0' + std::to_string(i.size) + '\0' +
                               std::to_string(i.modified) + '.' + std::to_string(i.modified_ns));
  t.size = i.size;
  return t;
}

Result<std::string> save_screenshot(const std::string& base64_png, const std::string& file_name) {
  auto pictures = platform::pictures_folder();
  if (!pictures) return make_error("the Pictures folder cannot be determined");
  fs::path folder = *pictures / "Orvena";
  auto made = platform::make_folders(folder.native());
  if (!made) return made.error();
  return write_decoded(folder, screenshot_name(file_name), base64_png);
}

void reveal_in_explorer(const std::string& path, std::function<void(Result<void>)> done) {
  if (detail::has_nul(path)) return done(make_error(std::strerror(EINVAL)));
  platform::reveal_in_file_manager(path, std::move(done));
}

Result<void> open_with_default(const std::string& path) {
  if (detail::has_nul(path)) return make_error(std::strerror(EINVAL));
  return platform::open_with_default_app(path);
}

}  // namespace orvena::files
