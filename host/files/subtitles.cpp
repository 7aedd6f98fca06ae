// Subtitle discovery and decoding: find_subtitles, read_subtitle.
#include <algorithm>
#include <array>

#include "common/file_kinds.h"
#include "common/text.h"
#include "files/files.h"
#include "files/fs_util.h"
#include "files/text_decode.h"
#include "platform/platform.h"

namespace orvena::files {

nlohmann::ordered_json to_json(const SubtitleFile& s) {
  return {{"path", s.path}, {"name", s.name}};
}

namespace {

// Compared with lower-cased names, so entries here must be lower case; a folder called "Subs" then
// matches.
constexpr std::array<std::string_view, 4> kSubtitleFolders = {"subs", "sub", "subtitles",
                                                              "subtitle"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// False as well when the path is missing or cannot be examined, so callers simply pass over such
// entries.
bool is_kind(const std::string& path, platform::FileKind kind) {
  auto info = platform::file_info(path);
  return info && *info && (*info)->kind == kind;
}

}  // namespace

// Matches by prefix: "Film.mkv" has the stem "film", which accepts "Film.en.srt" and also
// "film2.srt". A path without a parent folder gives an empty list.
std::vector<SubtitleFile> find_subtitles(const std::string& path) {
  std::vector<SubtitleFile> found;
  if (detail::has_nul(path)) return found;
  auto parts = detail::split_path(path);
  if (parts.parent.empty()) return found;
  // The same clean-up and lower-casing is applied to each candidate name below; the two must stay
  // alike or the prefix test compares different forms.
  std::string stem = text::to_lower_full(text::sanitize_utf8(detail::file_stem(parts.name)));

  std::vector<std::string> folders{parts.parent};
  auto top = platform::list_folder(parts.parent);
  if (top) {
    // Only the video's own folder is searched for subtitle folders, one level deep.
    for (const auto& name : *top) {
      if (!contains(kSubtitleFolders, text::to_lower_full(text::sanitize_utf8(name)))) continue;
      std::string sub = detail::join(parts.parent, name);
      if (is_kind(sub, platform::FileKind::Folder)) folders.push_back(std::move(sub));
    }
  }

  struct Match {
    std::string key;  // lower-cased name
    SubtitleFile file;
  };
  std::vector<Match> matches;
  for (size_t i = 0; i < folders.size(); ++i) {
    // The first folder's listing was already read above and is reused; it is moved from here, so
    // later rounds must not touch it. An unreadable folder is skipped.
    auto names = i == 0 ? std::move(top) : platform::list_folder(folders[i]);
    if (!names) continue;
    for (const auto& name : *names) {
      if (!file_kinds::is_subtitle_extension(detail::name_extension(name))) continue;
      std::string full = detail::join(folders[i], name);
      // The file system is asked only after the cheap extension test has passed.
      if (!is_kind(full, platform::FileKind::Regular)) continue;
      std::string name_text = text::sanitize_utf8(name);
      std::string key = text::to_lower_full(name_text);
      if (key.compare(0, stem.size(), stem) != 0) continue;
      // The path goes out in the page's path form so it can be handed back, while the cleaned name
      // is for display and may differ from the bytes on disk.
      matches.push_back({std::move(key), {platform::path_to_page(full), std::move(name_text)}});
    }
  }
  // Byte order of the lower-cased names; equal names keep the order they were found in.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Match& a, const Match& b) { return a.key < b.key; });
  found.reserve(matches.size());
  for (auto& m : matches) found.push_back(std::move(m.file));
  return found;
}

// The only failure reported is the read itself; decoding always yields text.
Result<std::string> read_subtitle(const std::string& path, const std::string& fallback) {
  auto bytes = platform::read_file(path);
  if (!bytes) return bytes.error();
  return decode_subtitle_bytes(*bytes, fallback);
}

}  // namespace orvena::files
