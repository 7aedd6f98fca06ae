// Library scanning and file queries: scan_videos, list_siblings, find_removed, get_video_dir.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "common/file_kinds.h"
#include "common/text.h"
#include "files/files.h"
#include "files/fs_util.h"
#include "platform/platform.h"

namespace orvena::files {

using detail::join;
using detail::split_path;

nlohmann::ordered_json to_json(const VideoFile& v) {
  return {{"path", v.path},
          {"name", v.name},
          {"size", v.size},
          {"modified", v.modified},
          {"folder", v.folder}};
}

namespace {

using platform::FileInfo;
using platform::FileKind;
using platform::Links;

bool is_video_name(std::string_view name) {
  return file_kinds::is_video_extension(detail::name_extension(name));
}

// A path and a folder go to the page in its path form, so that the page can hand them back and
// name the same file; a name is only shown, so bytes that are not UTF-8 show as U+FFFD.
std::string page_path(std::string_view native) { return platform::path_to_page(native); }
std::string display_name(std::string_view native) { return text::sanitize_utf8(native); }

VideoFile record_from(std::string path_text, std::string name_text, std::string folder_text,
                      const FileInfo& info) {
  VideoFile v;
  v.path = std::move(path_text);
  v.name = std::move(name_text);
  v.folder = std::move(folder_text);
  v.size = info.size;
  v.modified = static_cast<uint64_t>(info.modified);
  return v;
}

// What is at `path` with links followed; nullopt when there is nothing or it cannot be told.
std::optional<FileInfo> info_at(const std::string& path) {
  auto info = platform::file_info(path);
  if (!info || !*info) return std::nullopt;
  return **info;
}

// A VideoFile for `path` as given: its metadata with links followed; none for a folder.
std::optional<VideoFile> build_video_file(const std::string& path) {
  auto info = info_at(path);
  if (!info || info->kind == FileKind::Folder) return std::nullopt;
  auto parts = split_path(path);
  return record_from(page_path(path), display_name(parts.name), page_path(parts.parent), *info);
}

// One call's results with its seen set: the first record of each path key wins.
class Collector {
 public:
  void add(VideoFile v) {
    if (seen_.insert(text::path_key(v.path)).second) out_.push_back(std::move(v));
  }
  std::vector<VideoFile> take() { return std::move(out_); }

 private:
  std::vector<VideoFile> out_;
  std::unordered_set<std::string> seen_;
};

// The folder walk. Each folder is read whole, sorted by the bytes of the names (code point
// order), and its video files' metadata read while the folder is open; the walk then goes
// through the entries in that order and descends into a sub-folder where it meets it
// (pre-order). Links are neither followed nor reported. A folder that cannot be read is left
// out and the walk goes on. The stack is explicit, so depth costs no call stack.
class FolderWalk {
 public:
  FolderWalk(bool recursive, Collector& out) : recursive_(recursive), out_(out) {}

  void run(const std::string& root) {
    std::vector<Frame> stack;
    if (auto f = load(root, false)) stack.push_back(std::move(*f));
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next == f.items.size()) {
        stack.pop_back();
        continue;
      }
      Item& item = f.items[f.next++];
      if (item.record) {
        out_.add(std::move(*item.record));
      } else if (item.is_dir && recursive_) {
        std::string child = join(f.dir, item.name);
        if (auto c = load(child, true)) stack.push_back(std::move(*c));  // `f` is stale from here
      }
    }
  }

 private:
  struct Item {
    std::string name;
    bool is_dir = false;
    std::optional<VideoFile> record;
  };
  struct Frame {
    std::string dir;
    std::vector<Item> items;
    size_t next = 0;
  };

  std::optional<Frame> load(const std::string& dir, bool refuse_link) {
    // A sub-folder replaced by a link since it was listed is not entered.
    auto folder = platform::open_folder(dir, refuse_link ? Links::DoNotFollow : Links::Follow);
    if (!folder) return std::nullopt;
    Frame f;
    f.dir = dir;
    auto entries = folder->entries();
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
                return a.name < b.name;
              });
    std::string dir_text;
    f.items.reserve(entries.size());
    for (auto& e : entries) {
      if (e.kind == FileKind::Link || e.kind == FileKind::Unknown) continue;
      Item item;
      item.is_dir = e.kind == FileKind::Folder;
      if (!item.is_dir) {
        if (!is_video_name(e.name)) continue;
        // Metadata only for entries that passed the type and extension tests.
        auto info = folder->info(e.name, Links::Follow);
        if (!info || info->kind == FileKind::Folder) continue;
        if (dir_text.empty()) dir_text = page_path(dir);
        std::string path_text = join(dir_text, page_path(e.name));
        item.record = record_from(std::move(path_text), display_name(e.name), dir_text, *info);
      } else if (!recursive_) {
        continue;
      }
      item.name = std::move(e.name);
      f.items.push_back(std::move(item));
    }
    return f;
  }

  bool recursive_;
  Collector& out_;
};

}  // namespace

Result<std::vector<VideoFile>> scan_videos(const std::vector<std::string>& paths, bool recursive) {
  Collector found;
  for (const auto& p : paths) {
    auto info = info_at(p);
    if (!info) continue;
    if (info->kind == FileKind::Folder) {
      FolderWalk(recursive, found).run(platform::canonical_path(p).value_or(p));
    } else if (info->kind == FileKind::Regular && is_video_name(split_path(p).name)) {
      if (auto v = build_video_file(platform::canonical_path(p).value_or(p)))
        found.add(std::move(*v));
    }
  }
  return found.take();
}

std::vector<VideoFile> list_siblings(const std::string& path) {
  std::vector<VideoFile> out;
  std::string parent = split_path(path).parent;
  if (parent.empty() || detail::has_nul(path)) return out;
  auto names = platform::list_folder(parent);
  if (!names) return out;
  std::string parent_text = page_path(parent);
  for (const auto& name : *names) {
    if (!is_video_name(name)) continue;
    auto info = info_at(join(parent, name));
    if (!info || info->kind != FileKind::Regular) continue;
    out.push_back(
        record_from(join(parent_text, page_path(name)), display_name(name), parent_text, *info));
  }
  return out;
}

std::vector<std::string> find_removed(const std::vector<std::string>& paths,
                                      const RemovedCheck& check) {
  // Shared with the checking thread, which may outlive this call when a stat hangs.
  struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> removed;
    bool finished = false;
  };
  auto progress = std::make_shared<Progress>();
  std::thread([progress, paths, check] {
    for (const auto& p : paths) {
      // Only "does not exist" counts: a file that cannot be read right now (permissions, an
      // I/O error, a stale network mount) may well be there.
      auto info = check.info(p);
      if (!info || *info) continue;
      std::string root = platform::volume_root(p, check.mounts);
      if (!root.empty() && !platform::volume_present(root)) continue;
      std::lock_guard lock(progress->mutex);
      progress->removed.push_back(p);
    }
    std::lock_guard lock(progress->mutex);
    progress->finished = true;
    progress->changed.notify_all();
  }).detach();
  std::unique_lock lock(progress->mutex);
  progress->changed.wait_for(lock, check.limit, [&] { return progress->finished; });
  return progress->removed;
}

std::optional<std::string> get_video_dir() {
  auto dir = platform::videos_folder();
  if (!dir) return std::nullopt;
  return platform::path_to_page(dir->native());
}

}  // namespace orvena::files
