#pragma once
// Operating-system facilities behind one interface; linux_platform.cpp implements them here,
// a Windows file can sit beside it. Nothing outside host/platform and host/shell calls the OS
// for these concerns. Every function may run on any thread.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/product.h"
#include "common/result.h"

namespace orvena::platform {

inline constexpr const char* kAppIdentifier = product::kAppId;

// The data folder (state.json, prefs.json, window.json): roaming application data + identifier.
// Created with its parents on every call; an error when it cannot be determined or created.
Result<std::filesystem::path> data_folder();
// The local data folder (thumbs): local application data + identifier, created likewise.
Result<std::filesystem::path> local_data_folder();
// The user's Pictures and Videos folders; nullopt when they cannot be determined.
std::optional<std::filesystem::path> pictures_folder();
std::optional<std::filesystem::path> videos_folder();

// Renames `from` to `to` unless something already has that name: false then, and nothing moved.
// Never replaces a file.
Result<bool> rename_if_free(const std::filesystem::path& from, const std::filesystem::path& to);

// Shows `path` selected in the desktop's file manager, falling back to opening its folder with
// the default application; never through a shell. Returns at once: the file manager may take
// seconds to answer, and the caller's thread is usually the window's. `done` runs once, on the
// calling thread's main context, so that thread must run its main loop.
void reveal_in_file_manager(const std::string& path, std::function<void(Result<void>)> done);
// Opens `path` with the desktop's default application for it.
Result<void> open_with_default_app(const std::string& path);

// The final path of an existing entry (links resolved), or nullopt.
std::optional<std::string> canonical_path(const std::string& path);

// Where removable media are mounted: a disk sits one level below `mnt`, or below `media` and
// `run_media` in a folder per user (`media` also one level down, as older mounters do). Tests
// point these at temporary folders.
struct MountFolders {
  std::string mnt = "/mnt";
  std::string media = "/media";
  std::string run_media = "/run/media";
  std::string user;  // empty: the user running the program
};

// The mount root the path depends on (a removable-media mount folder strictly above the path,
// else "/"); empty for a relative path. A vanished file is reported only while this root is
// present.
std::string volume_root(const std::string& path, const MountFolders& where = {});
// Whether the medium behind a root of volume_root is there: "/" always; a removable-media
// mount folder when something is mounted on it or, failing that, when it holds anything. An
// unplugged disk leaves its mount folder missing or empty, and only then are the files below
// it held back; a plain folder with content is ordinary storage.
bool volume_present(const std::string& root);

// ---- Paths as the page holds them (linux_page_paths.cpp) ------------------------------------
// A file name here is any byte string; the page holds Unicode text. A path crosses to the page
// through path_to_page and comes back through path_from_page, and path_from_page(
// path_to_page(x)) == x for every byte string, so a name that is not UTF-8 still names its file
// when the page hands it back. Valid UTF-8 passes unchanged, so ordinary names look the same on
// both sides. Each byte b outside a valid sequence becomes the code point U+10FF00 + b
// (U+10FF80..U+10FFFF, the end of a private use plane that JSON and UTF-8 carry); a valid
// sequence that spells one of those code points is escaped byte by byte as well. The page shows
// the escapes as U+FFFD and otherwise passes the text back as it got it.
std::string path_to_page(std::string_view native);
// The native bytes of a path from the page: escapes become their bytes, everything else stays.
// Text from anywhere else (typed, pasted) has no escapes and comes back unchanged.
std::string path_from_page(std::string_view text);

// ---- Files (linux_files.cpp) ----------------------------------------------------------------
// Paths are native byte strings. Errors carry the operating system's own text, which the page
// receives unchanged. A path holding U+0000 names nothing.

// One open file or folder, closed when its owner goes. Also holds sockets.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& o) noexcept : fd_(o.release()) {}
  Descriptor& operator=(Descriptor&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

enum class FileKind { Regular, Folder, Link, Other, Unknown };

struct FileInfo {
  FileKind kind = FileKind::Unknown;
  uint64_t size = 0;
  int64_t modified = 0;      // whole seconds since 1970, rounded down
  uint32_t modified_ns = 0;  // and the nanoseconds within that second
  uint64_t device = 0;
  uint64_t inode = 0;
};

enum class Links { Follow, DoNotFollow };

// What is at `path`. nullopt when nothing is there (the path or a folder on the way does not
// exist); an error when that cannot be told (no permission, an I/O error, a stale mount).
Result<std::optional<FileInfo>> file_info(const std::string& path, Links links = Links::Follow);

// The whole content of a regular file. Devices, pipes and folders are refused, never waited on.
Result<std::string> read_file(const std::string& path);

// A regular file opened for reading, and its size and metadata when opened.
struct OpenFile {
  Descriptor fd;
  uint64_t size = 0;
  FileInfo info;
};
// Opening cannot block on a pipe or device put in the file's place; those are refused.
Result<OpenFile> open_regular_file(const std::string& path);

// Up to `size` bytes of an open file from `offset` (fewer only at its end, 0 past it), without
// moving the file's position, so several threads may read one descriptor at once.
Result<size_t> read_at(const Descriptor& file, void* out, size_t size, uint64_t offset);

// What one call of send_file_part did.
struct FilePartSent {
  size_t bytes = 0;          // taken by the socket: fewer than asked when it takes fewer
  bool unsupported = false;  // the file's file system cannot hand its pages to a socket
};

// Up to `size` bytes of an open file from `offset` written to the socket `out` by the kernel,
// without a copy through the program. 0 bytes past the file's end. Where the file system cannot
// do that (`unsupported`), read_at and a send do the same. Errors are the socket's or the file's.
Result<FilePartSent> send_file_part(const Descriptor& out, const Descriptor& file, uint64_t offset,
                                    size_t size);

// Puts a file holding `bytes` at `path`, replacing any file of that name, so that readers and a
// power cut see either the old content or the new, never a part: the bytes go to a uniquely
// named hidden file of fixed length in the same folder, reach the disk, are renamed over `path`,
// and the folder entry reaches the disk. On failure `path` is untouched and the temporary file
// removed. When `path` is a symbolic link (or a chain of them), the file at its end is replaced
// and the link stays. A replaced file keeps its permission bits. Concurrent calls for the same
// path each replace it whole; the last one wins.
Result<void> replace_file_contents(const std::string& path, std::string_view bytes);

// A file too large to hold in memory, put in place the same way by two steps: written at a
// temporary name through create_new_file and write_at (by this process or a helper), then
// commit_file flushes it to the disk, renames it over `path` and flushes the folder entry.
// create_new_file never opens an existing file. remove_file takes away a temporary file that
// is given up; a missing file is no error.
Result<Descriptor> create_new_file(const std::string& path);
Result<void> write_at(const Descriptor& file, const void* data, size_t size, uint64_t offset);
Result<void> commit_file(const std::string& temporary, const std::string& path);
Result<void> remove_file(const std::string& path);

// mkdir -p. New folders get `mode` (before the umask); existing ones are left as they are.
Result<void> make_folders(const std::string& path, unsigned mode = 0777);

struct FolderEntry {
  std::string name;
  FileKind kind = FileKind::Unknown;  // of the entry itself (links not followed)
};

// An open folder: its entries and their metadata, read relative to the folder itself so that
// a folder renamed or replaced meanwhile cannot redirect the reads.
class Folder {
 public:
  // Every entry but "." and "..", in the order the listing yields them. An entry whose kind
  // the listing leaves out is asked for; it stays Unknown when that fails. Entries after a read
  // error are lost.
  std::vector<FolderEntry> entries() const;
  // Metadata of entry `name`; nullopt when it cannot be read.
  std::optional<FileInfo> info(const std::string& name, Links links) const;

 private:
  friend std::optional<Folder> open_folder(const std::string& path, Links links);
  explicit Folder(Descriptor fd) : fd_(std::move(fd)) {}
  Descriptor fd_;
};

// nullopt when it cannot be opened. With Links::DoNotFollow a link in its place is refused.
std::optional<Folder> open_folder(const std::string& path, Links links = Links::Follow);

// The names in one folder ("." and ".." left out); nullopt when it cannot be opened.
std::optional<std::vector<std::string>> list_folder(const std::string& path);

// ---- Helper processes (linux_process.cpp) -------------------------------------------------
// The folder holding the running program's executable; empty when it cannot be told.
std::string executable_folder();

// A program of our own started with one two-way byte channel as its standard input and output
// (its standard error is the caller's). The channel is a socket pair, so a write to a helper that
// died fails with an error instead of raising SIGPIPE in the program. The helper is killed and
// reaped when its owner goes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { stop(); }
  ChildProcess(ChildProcess&& o) noexcept : pid_(o.pid_), channel_(std::move(o.channel_)) {
    o.pid_ = -1;
  }
  ChildProcess& operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
      stop();
      pid_ = o.pid_;
      o.pid_ = -1;
      channel_ = std::move(o.channel_);
    }
    return *this;
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with `args` (argv[1] on); an error when it cannot be started.
  static Result<ChildProcess> start(const std::string& program,
                                    const std::vector<std::string>& args);

  enum class Io { Done, Closed, TimedOut, Failed };
  // All of `bytes` into the channel before `deadline` (steady clock).
  Io write_all(std::string_view bytes, std::chrono::steady_clock::time_point deadline);
  // Exactly `size` bytes from the channel before `deadline`; Closed when the helper ends first.
  Io read_exact(void* out, size_t size, std::chrono::steady_clock::time_point deadline);

  bool running() const { return pid_ > 0; }
  // Kills the helper (SIGKILL) and waits for it; nothing when none runs.
  void stop();

 private:
  int pid_ = -1;
  Descriptor channel_;
};

// Fills `out` with bytes from the system's secure random source; false when it cannot.
bool random_bytes(void* out, size_t size);

}  // namespace orvena::platform
