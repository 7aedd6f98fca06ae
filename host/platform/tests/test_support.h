#pragma once
// Real temporary trees and a private home for the file-service tests and the benchmark.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvena::test {

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(std::string_view rel) const { return path_ + "/" + std::string(rel); }

 private:
  std::string path_;
};

// HOME and the XDG folders pointed at a temporary tree for the lifetime of the object, with a
// user-dirs.dirs naming Pictures and Videos; the previous values come back afterwards.
class TestHome {
 public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;
  std::string home, data, cache, config;
  std::string pictures() const { return home + "/Pictures"; }
  std::string videos() const { return home + "/Videos"; }
  void write_user_dirs(std::string_view content) const;
  const TempDir& root() const { return root_; }

 private:
  TempDir root_;
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  Saved saved_[4];
};

void make_dirs(const std::string& path);
void write_file(const std::string& path, std::string_view content);
std::string read_file(const std::string& path);
bool exists(const std::string& path);
// The permission bits (rwx for owner, group, others) of an existing entry.
unsigned permission_bits(const std::string& path);
void set_mtime(const std::string& path, int64_t seconds);

bool running_as_root();

// Runs `fn` in a forked child and returns what it returned, with the child's exit status.
// With `as_nobody` and when running as root, the child first drops to uid and gid 65534, so
// that file permissions apply to it. `ok` is false when the child could not drop or crashed.
struct ChildOutput {
  bool ok = false;
  std::string text;
};
ChildOutput run_in_child(const std::function<std::string()>& fn, bool as_nobody);

}  // namespace orvena::test
