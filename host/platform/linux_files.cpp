// Linux implementation of the platform's file service.
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/platform.h"

namespace orvena::platform {
namespace {

Error os_error(int err) { return make_error(std::strerror(err)); }

// Hidden temporary files of replace_file_contents: this prefix, 16 hex digits, ".tmp".
constexpr std::string_view kTempPrefix = ".orvena-";

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISLNK(mode)) return FileKind::Link;
  return FileKind::Other;
}

FileInfo info_of(const struct stat& st) {
  FileInfo i;
  i.kind = kind_of(st.st_mode);
  i.size = static_cast<uint64_t>(st.st_size);
  // Anything before 1970 counts as 0.
  i.modified = st.st_mtim.tv_sec < 0 ? 0 : static_cast<int64_t>(st.st_mtim.tv_sec);
  i.modified_ns = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  i.device = static_cast<uint64_t>(st.st_dev);
  i.inode = static_cast<uint64_t>(st.st_ino);
  return i;
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// Some file systems cannot flush a folder; there the rename is as durable as they allow.
Result<void> flush_folder(const std::string& dir) {
  Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return os_error(errno);
  if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP) return os_error(errno);
  return {};
}

std::string random_suffix() {
  uint64_t x = 0;
  if (!random_bytes(&x, sizeof x)) {
    // Unpredictability is not needed here, only distinct names; O_EXCL catches a clash.
    static std::atomic<uint64_t> counter{0};
    x = (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1) ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(x));
  return buf;
}

// The folder and the name of `path`, ignoring trailing slashes.
bool split(const std::string& path, std::string& dir, std::string& name) {
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  size_t slash = p.rfind('/');
  dir = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(p.substr(0, slash));
  name = std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
  return !name.empty() && name != "." && name != ".." && name != "/";
}

}  // namespace

void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Result<std::optional<FileInfo>> file_info(const std::string& path, Links links) {
  if (path.empty() || has_nul(path)) return std::optional<FileInfo>();
  struct stat st {};
  int rc = links == Links::Follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<FileInfo>();
    return os_error(errno);
  }
  return std::optional<FileInfo>(info_of(st));
}

Result<OpenFile> open_regular_file(const std::string& path) {
  if (has_nul(path)) return os_error(ENOENT);
  // O_NONBLOCK keeps a pipe put in the file's place from blocking the open itself.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return os_error(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return os_error(errno);
  if (!S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
    return make_error("not a regular file");
  }
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return OpenFile{std::move(fd), static_cast<uint64_t>(st.st_size), info_of(st)};
}

Result<size_t> read_at(const Descriptor& file, void* out, size_t size, uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return size_t{0};
  size_t used = 0;
  auto* bytes = static_cast<char*>(out);
  while (used < size) {
    ssize_t n = ::pread(file.get(), bytes + used, size - used, static_cast<off_t>(offset + used));
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  return used;
}

Result<FilePartSent> send_file_part(const Descriptor& out, const Descriptor& file, uint64_t offset,
                                    size_t size) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return FilePartSent{};
  auto at = static_cast<off_t>(offset);
  for (;;) {
    ssize_t n = ::sendfile(out.get(), file.get(), &at, size);
    if (n >= 0) return FilePartSent{static_cast<size_t>(n), false};
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == ENOSYS) return FilePartSent{0, true};
    return os_error(errno);
  }
}

Result<std::string> read_file(const std::string& path) {
  auto file = open_regular_file(path);
  if (!file) return file.error();
  std::string data;
  // One byte of room beyond the size lets the final read see the end without a reallocation.
  data.resize(static_cast<size_t>(file->size) + 1);
  size_t used = 0;
  for (;;) {
    if (used == data.size()) data.resize(data.size() + 65536);  // the file grew
    ssize_t n = ::read(file->fd.get(), data.data() + used, data.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  data.resize(used);
  return data;
}

namespace {

// Where a write to `path` lands: the file itself, or the end of the chain of links it names, so
// that replacing a linked document updates its target and keeps the link. A dangling link
// names the file to create. Relative link texts count from the link's own folder.
Result<std::string> final_target(const std::string& path) {
  std::string at = path;
  for (int hops = 0;; ++hops) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    if (hops == 40) return os_error(ELOOP);
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0) return os_error(errno);
    if (static_cast<size_t>(n) == target.size()) return os_error(ENAMETOOLONG);  // grew meanwhile
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return os_error(ENOENT);
    if (target.front() != '/') {
      std::string dir, name;
      split(at, dir, name);
      target = (dir == "/" ? "" : dir) + "/" + target;
    }
    at = std::move(target);
  }
}

}  // namespace

Result<void> replace_file_contents(const std::string& path, std::string_view bytes) {
  if (has_nul(path)) return os_error(EINVAL);
  auto target = final_target(path);
  if (!target) return target.error();
  std::string dir, name;
  if (!split(*target, dir, name)) return os_error(EISDIR);
  // A replaced file keeps its permissions; a new one gets the usual 0666 less the umask.
  struct stat old {};
  const bool replacing = ::stat(target->c_str(), &old) == 0 && S_ISREG(old.st_mode);

  // The temporary name has a fixed length whatever the target's, so a name near the system's
  // 255-byte limit can still be replaced.
  std::string tmp;
  Descriptor fd;
  for (int attempt = 0; attempt < 16 && !fd; ++attempt) {
    tmp = (dir == "/" ? "" : dir) + "/" + std::string(kTempPrefix) + random_suffix() + ".tmp";
    fd.reset(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) return os_error(errno);
  }
  if (!fd) return os_error(EEXIST);

  // Data first, then the name: a rename that reaches the disk before the data can leave an
  // empty file after a power cut.
  Result<void> done = write_all(fd.get(), bytes);
  if (done && replacing && ::fchmod(fd.get(), old.st_mode & 07777) != 0) done = os_error(errno);
  if (done && ::fsync(fd.get()) != 0) done = os_error(errno);
  // Delayed write errors (NFS, quota) surface at close.
  if (::close(fd.release()) != 0 && done) done = os_error(errno);
  if (done && ::rename(tmp.c_str(), target->c_str()) != 0) done = os_error(errno);
  if (!done) {
    // The temporary file is ours alone; `path` was never touched.
    ::unlink(tmp.c_str());
    return done;
  }
  // The rename is only durable once the folder entry itself reaches the disk.
  return flush_folder(dir);
}

Result<Descriptor> create_new_file(const std::string& path) {
  if (path.empty() || has_nul(path)) return os_error(EINVAL);
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return os_error(errno);
  return fd;
}

Result<void> write_at(const Descriptor& file, const void* data, size_t size, uint64_t offset) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::pwrite(file.get(), p, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    p += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return {};
}

Result<void> commit_file(const std::string& temporary, const std::string& path) {
  if (has_nul(temporary) || has_nul(path)) return os_error(EINVAL);
  std::string dir, name;
  if (!split(path, dir, name)) return os_error(EISDIR);
  // Data first, then the name, as in replace_file_contents.
  Descriptor fd(::open(temporary.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return os_error(errno);
  if (::fsync(fd.get()) != 0) return os_error(errno);
  if (::close(fd.release()) != 0) return os_error(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return os_error(errno);
  return flush_folder(dir);
}

Result<void> remove_file(const std::string& path) {
  if (has_nul(path)) return os_error(EINVAL);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return os_error(errno);
  return {};
}

Result<void> make_folders(const std::string& path, unsigned mode) {
  if (path.empty()) return make_error("empty folder path");
  if (has_nul(path)) return os_error(EINVAL);
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (::mkdir(prefix.c_str(), static_cast<mode_t>(mode)) == 0) continue;
    int err = errno;
    if (err == EEXIST) {
      struct stat st {};
      if (::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return os_error(ENOTDIR);
    }
    return os_error(err);
  }
  return {};
}

std::optional<Folder> open_folder(const std::string& path, Links links) {
  if (path.empty() || has_nul(path)) return std::nullopt;
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (links == Links::DoNotFollow ? O_NOFOLLOW : 0);
  Descriptor fd(::open(path.c_str(), flags));
  if (!fd) return std::nullopt;
  return Folder(std::move(fd));
}

std::vector<FolderEntry> Folder::entries() const {
  std::vector<FolderEntry> out;
  // The listing gets its own descriptor: closedir closes what it reads from.
  int dup = ::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return out;
  DIR* d = ::fdopendir(dup);
  if (!d) {
    ::close(dup);
    return out;
  }
  ::rewinddir(d);
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    FolderEntry entry{std::string(n), FileKind::Unknown};
    switch (e->d_type) {
      case DT_REG:
        entry.kind = FileKind::Regular;
        break;
      case DT_DIR:
        entry.kind = FileKind::Folder;
        break;
      case DT_LNK:
        entry.kind = FileKind::Link;
        break;
      case DT_UNKNOWN:
        // Some file systems leave the type out of the listing.
        if (auto i = info(entry.name, Links::DoNotFollow)) entry.kind = i->kind;
        break;
      default:
        entry.kind = FileKind::Other;
        break;
    }
    out.push_back(std::move(entry));
  }
  ::closedir(d);
  return out;
}

std::optional<FileInfo> Folder::info(const std::string& name, Links links) const {
  struct stat st {};
  int flags = links == Links::DoNotFollow ? AT_SYMLINK_NOFOLLOW : 0;
  if (has_nul(name) || ::fstatat(fd_.get(), name.c_str(), &st, flags) != 0) return std::nullopt;
  return info_of(st);
}

std::optional<std::vector<std::string>> list_folder(const std::string& path) {
  auto folder = open_folder(path);
  if (!folder) return std::nullopt;
  std::vector<std::string> names;
  for (auto& e : folder->entries()) names.push_back(std::move(e.name));
  return names;
}

bool random_bytes(void* out, size_t size) {
  auto* p = static_cast<unsigned char*>(out);
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::getrandom(p + got, size - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got += static_cast<size_t>(n);
  }
  if (got == size) return true;
  // Kernels without getrandom(2).
  Descriptor urandom(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  if (!urandom) return false;
  got = 0;
  while (got < size) {
    ssize_t n = ::read(urandom.get(), p + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

Result<bool> rename_if_free(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int err = errno;
  if (err == EEXIST) return false;
  // File systems without the no-replace rename: a hard link cannot replace a name either.
  if (err != EINVAL && err != ENOSYS) return os_error(err);
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    return os_error(errno);
  }
  if (::unlink(from.c_str()) != 0) return os_error(errno);
  return true;
}

}  // namespace orvena::platform
