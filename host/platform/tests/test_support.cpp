/*
 * Creates the temporary trees, the private environment and the child processes that tests run on.
 * A TempDir makes its folder on construction, then unlocks and deletes it on destruction. TestHome
 * builds its own tree inside one and redirects four environment variables, which it restores
 * before that tree goes away. The environment belongs to the whole process, so overlapping
 * TestHome objects must end in reverse order of creation. run_in_child() runs a function in a fork
 * and collects its text through a pipe.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace orvena::test {

namespace {
// Gives every folder below `p` its owner's permissions back so that it can be removed.
void unlock_tree(const fs::path& p) {
  std::error_code ec;
  ::chmod(p.c_str(), 0700);
  for (auto it =
           fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Runs while the iterator still stands on the folder, before increment() tries to enter it.
    // Links are left out because chmod follows them and could change a folder outside the tree.
    if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
  }
}
}  // namespace

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/orvena-files-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  // Realpath, so that canonical results compare equal to paths built from it.
  char* real = ::realpath(tmpl.c_str(), nullptr);
  path_ = real;
  std::free(real);
}

TempDir::~TempDir() {
  std::error_code ec;
  unlock_tree(path_);
  fs::remove_all(path_, ec);
}

TestHome::TestHome() {
  home = root_ / "home";
  data = root_ / "xdg-data";
  cache = root_ / "xdg-cache";
  config = root_ / "xdg-config";
  make_dirs(home);
  make_dirs(config);
  const char* names[4] = {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"};
  const std::string* values[4] = {&home, &data, &cache, &config};
  for (int i = 0; i < 4; ++i) {
    const char* old = std::getenv(names[i]);
    // The value is copied before setenv can overwrite it, and the flag tells an empty variable
    // from an absent one, which must be unset again.
    saved_[i] = {names[i], old != nullptr, old ? old : ""};
    ::setenv(names[i], values[i]->c_str(), 1);
  }
  write_user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
}

TestHome::~TestHome() {
  for (auto& s : saved_) {
    if (s.set) {
      ::setenv(s.name, s.value.c_str(), 1);
    } else {
      ::unsetenv(s.name);
    }
  }
}

void TestHome::write_user_dirs(std::string_view content) const {
  write_file(config + "/user-dirs.dirs", content);
}

void make_dirs(const std::string& path) { fs::create_directories(path); }

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

unsigned permission_bits(const std::string& path) {
  return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::all);
}

void set_mtime(const std::string& path, int64_t seconds) {
  timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat failed for " + path);
  }
}

bool running_as_root() { return ::geteuid() == 0; }

// The child leaves through _exit, so no destructors of the objects it inherited run there; its
// copy of a TempDir would otherwise delete the tree the parent still uses.
ChildOutput run_in_child(const std::function<std::string()>& fn, bool as_nobody) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(fds[0]);
    if (as_nobody && ::geteuid() == 0) {
      // Groups and gid go first: once the uid is dropped, the process may no longer change them.
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    }
    std::string out = fn();
    size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // Reading ends when the last write end closes, which is why the parent closed its own above.
  // Waiting for the child before reading could block both when its text is larger than the pipe
  // holds.
  ChildOutput result;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) result.text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

}  // namespace orvena::test
