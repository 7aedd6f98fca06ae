#pragma once
// File services behind the page's commands: scanning, subtitles, persistent files.
// Every function may run on any thread; scan_videos runs on the worker pool.
#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/platform.h"

namespace orvena::files {

struct VideoFile {
  std::string path;
  std::string name;
  uint64_t size = 0;
  uint64_t modified = 0;
  std::string folder;
};
// Keys in the order path, name, size, modified, folder.
nlohmann::ordered_json to_json(const VideoFile& v);

struct SubtitleFile {
  std::string path;
  std::string name;
};
nlohmann::ordered_json to_json(const SubtitleFile& s);

Result<std::vector<VideoFile>> scan_videos(const std::vector<std::string>& paths, bool recursive);
std::vector<VideoFile> list_siblings(const std::string& path);
// How find_removed looks: a stat of a file on a hard network mount whose server has gone, or
// on a sleeping one, can take minutes, so the checks run on a thread of their own and a path
// not checked within `limit` is "unknown", never "removed". Tests replace `info`.
struct RemovedCheck {
  platform::MountFolders mounts;
  std::chrono::milliseconds limit{3000};
  std::function<Result<std::optional<platform::FileInfo>>(const std::string&)> info =
      [](const std::string& p) { return platform::file_info(p); };
};
std::vector<std::string> find_removed(const std::vector<std::string>& paths,
                                      const RemovedCheck& check = {});
std::optional<std::string> get_video_dir();

std::vector<SubtitleFile> find_subtitles(const std::string& path);
Result<std::string> read_subtitle(const std::string& path, const std::string& fallback);

// nullopt when state.json does not exist.
Result<std::optional<std::string>> load_state();
Result<void> save_state(const std::string& data);
Result<std::string> save_screenshot(const std::string& base64_png, const std::string& file_name);
Result<std::string> save_thumb(const std::string& key, const std::string& base64_jpeg);
// The thumbnail file of `key` (the name save_thumb gives it) replaced by `jpeg`; its path in the
// page's form.
Result<std::string> store_thumb(const std::string& key, std::string_view jpeg);
// Where the clean copy of a damaged file goes: the "repaired" folder beside the thumbnails
// (created on call) and a name stem that changes with the file's size and modification time, so
// that a file replaced since is repaired afresh. An error when the file cannot be looked at.
struct RepairTarget {
  std::string folder;
  std::string stem;
  uint64_t size = 0;  // of the file to repair
};
Result<RepairTarget> repair_target(const std::string& path);
// Answers through `done`, later, on the calling thread's main context (see platform.h).
void reveal_in_explorer(const std::string& path, std::function<void(Result<void>)> done);
Result<void> open_with_default(const std::string& path);

}  // namespace orvena::files
