// Library scanning and file queries: scan_videos, list_siblings, find_removed, get_video_dir.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <unordered_set>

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

constexpr std::array<std::string_view, 14> kVideoExtensions = {"mp4",  "m4v", "mkv", "webm", "avi",
                                                               "mov",  "wmv", "flv", "ogv",  "mpg",
                                                               "mpeg", "3gp", "mts", "m2ts"};

bool is_video_name(std::string_view name) {
  std::string ext = detail::name_extension(name);
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), ext) != kVideoExtensions.end();
}

std::string to_text(std::string_view native) { return text::sanitize_utf8(native); }

VideoFile record_from(std::string path_text, std::string name_text, std::string folder_text,
                      const struct stat& st) {
  VideoFile v;
  v.path = std::move(path_text);
  v.name = std::move(name_text);
  v.folder = std::move(folder_text);
  v.size = static_cast<uint64_t>(st.st_size);
  // Whole seconds, rounded down (tv_sec already is); anything before 1970 counts as 0.
  v.modified = st.st_mtim.tv_sec < 0 ? 0 : static_cast<uint64_t>(st.st_mtim.tv_sec);
  return v;
}

// A VideoFile for `path` as given: its metadata with links followed; none for a folder.
std::optional<VideoFile> build_video_file(const std::string& path) {
  struct stat st {};
  if (detail::has_nul(path) || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
    return std::nullopt;
  auto parts = split_path(path);
  return record_from(to_text(path), to_text(parts.name), to_text(parts.parent), st);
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
    int fd =
        ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (refuse_link ? O_NOFOLLOW : 0));
    if (fd < 0) return std::nullopt;
    DIR* d = ::fdopendir(fd);
    if (!d) {
      ::close(fd);
      return std::nullopt;
    }
    Frame f;
    f.dir = dir;
    struct Raw {
      std::string name;
      unsigned char type;
    };
    std::vector<Raw> raw;
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == "..") continue;
      raw.push_back({std::string(n), e->d_type});
    }
    std::sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) { return a.name < b.name; });
    std::string dir_text;
    f.items.reserve(raw.size());
    for (auto& r : raw) {
      unsigned char type = r.type;
      if (type == DT_UNKNOWN) {
        // Some file systems leave the type out of the listing; ask without following links.
        struct stat st {};
        if (::fstatat(fd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_LNK) continue;
      Item item;
      item.is_dir = type == DT_DIR;
      if (!item.is_dir) {
        if (!is_video_name(r.name)) continue;
        // Metadata only for entries that passed the type and extension tests.
        struct stat st {};
        if (::fstatat(fd, r.name.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode)) continue;
        if (dir_text.empty()) dir_text = to_text(dir);
        std::string name_text = to_text(r.name);
        std::string path_text = join(dir_text, name_text);
        item.record = record_from(std::move(path_text), std::move(name_text), dir_text, st);
      } else if (!recursive_) {
        continue;
      }
      item.name = std::move(r.name);
      f.items.push_back(std::move(item));
    }
    ::closedir(d);
    return f;
  }

  bool recursive_;
  Collector& out_;
};

}  // namespace

Result<std::vector<VideoFile>> scan_videos(const std::vector<std::string>& paths, bool recursive) {
  Collector found;
  for (const auto& p : paths) {
    struct stat st {};
    if (p.empty() || detail::has_nul(p) || ::stat(p.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      FolderWalk(recursive, found).run(platform::canonical_path(p).value_or(p));
    } else if (S_ISREG(st.st_mode) && is_video_name(split_path(p).name)) {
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
  auto names = detail::list_folder(parent);
  if (!names) return out;
  std::string parent_text = to_text(parent);
  for (const auto& name : *names) {
    if (!is_video_name(name)) continue;
    struct stat st {};
    std::string full = join(parent, name);
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string name_text = to_text(name);
    out.push_back(record_from(join(parent_text, name_text), name_text, parent_text, st));
  }
  return out;
}

std::vector<std::string> find_removed(const std::vector<std::string>& paths,
                                      const platform::MountFolders& mounts) {
  std::vector<std::string> removed;
  for (const auto& p : paths) {
    if (!detail::has_nul(p)) {
      struct stat st {};
      if (::stat(p.c_str(), &st) == 0) continue;
      // Only "does not exist" counts: a file that cannot be read right now (permissions, an
      // I/O error, a stale network mount) may well be there.
      if (errno != ENOENT && errno != ENOTDIR) continue;
    }
    std::string root = platform::volume_root(p, mounts);
    if (root.empty() || platform::volume_present(root)) removed.push_back(p);
  }
  return removed;
}

std::optional<std::string> get_video_dir() {
  auto dir = platform::videos_folder();
  if (!dir) return std::nullopt;
  return platform::path_to_text(*dir);
}

}  // namespace orvena::files
