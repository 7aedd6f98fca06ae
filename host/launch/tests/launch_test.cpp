/*
 * Checks the argument filter, the stored command line and the second-launch handler against real
 * files, links and folders on disk. A fixture builds a fresh folder tree and makes it the working
 * directory, so that relative arguments resolve to known entries. Tables of cases then compare the
 * returned lists, or a log of callback calls, with what is expected. The working directory and the
 * stored argument list belong to the whole process, so these tests cannot run at the same time
 * within one process.
 */
#include "launch/launch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace orvena::launch;
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The page's form of the bytes 0xFF and 0xE9 (U+10FFFF and U+10FFE9).
const std::string kEscFF = "\xF4\x8F\xBF\xBF";
const std::string kEscE9 = "\xF4\x8F\xBF\xA9";

namespace {

// Runs each test inside its own temporary working directory holding a few entries.
class LaunchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/orvena-launch-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    // The names cover one and two leading hyphens, and a file named with U+FFFD beside one named
    // with the raw byte 0xFF: a lossy conversion to UTF-8 would turn the second name into the
    // first.
    for (const char* f :
         {"video.mp4", "--foo.mp4", "-bar.mp4", "-", "\xEF\xBF\xBD.mp4", "\xff.mp4"})
      std::ofstream(root_ / f) << "x";
    fs::create_directory(root_ / "dir");
    fs::create_directory(root_ / "other");
    std::ofstream(root_ / "other" / "only-there.mp4") << "x";
    fs::create_directory(root_ / "caf\xE9");
    std::ofstream(root_ / "caf\xE9" / "a.mp4") << "x";
    // Link targets are resolved from the link's own folder. "loop" points at itself, so following
    // it fails with an error other than "not found".
    fs::create_symlink("video.mp4", root_ / "link");
    fs::create_symlink("missing.mp4", root_ / "dangling");
    fs::create_symlink("loop", root_ / "loop");
    // The permissions go last, because the inner file could not be created in a folder already
    // locked.
    fs::create_directory(root_ / "locked");
    std::ofstream(root_ / "locked" / "inner.mp4") << "x";
    fs::permissions(root_ / "locked", fs::perms::none);
  }
  void TearDown() override {
    // Step out of the folder before it is deleted.
    fs::current_path(old_cwd_);
    std::error_code ec;
    // Without its permissions back, "locked" could not be emptied by remove_all. The error code
    // keeps a failed cleanup from throwing.
    fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path root_, old_cwd_;
};

}  // namespace

// Calls the filter without a `cwd`, so relative names are looked up in the fixture's folder and
// come back unjoined.
TEST_F(LaunchDir, FilterTable) {
  const std::string abs_video = (root_ / "video.mp4").string();
  const bool root_user = ::geteuid() == 0;  // root searches folders without permission
  struct Case {
    const char* what;
    Args in;
    Args want;
  } cases[] = {
      {"nothing at all", {}, {}},
      {"only the program, which exists", {abs_video}, {}},
      {"file, folder and a missing path in order",
       {"prog", "video.mp4", "dir", "missing.mp4"},
       {"video.mp4", "dir"}},
      {"absolute path kept as given", {"prog", abs_video}, {abs_video}},
      {"-- option naming an existing file", {"prog", "--foo.mp4", "--", "--flag"}, {}},
      {"single hyphen kept only when it exists",
       {"prog", "-bar.mp4", "-baz.mp4", "-"},
       {"-bar.mp4", "-"}},
      {"relative stays relative, duplicates stay, nothing normalised",
       {"prog", "video.mp4", "./video.mp4", "dir/../video.mp4", "video.mp4"},
       {"video.mp4", "./video.mp4", "dir/../video.mp4", "video.mp4"}},
      {"links followed", {"prog", "link", "dangling"}, {"link"}},
      {"empty argument", {"prog", ""}, {}},
      {"exists but cannot be queried",
       {"prog", "locked/inner.mp4"},
       root_user ? Args{"locked/inner.mp4"} : Args{}},
      {"cannot be queried: link loop, name too long", {"prog", "loop", std::string(300, 'a')}, {}},
      // Handed on in the page's form, which names this file and not the U+FFFD-named one.
      {"not valid UTF-8", {"prog", "\xff.mp4", "video.mp4"}, {kEscFF + ".mp4", "video.mp4"}},
      {"folder not valid UTF-8", {"prog", "caf\xE9/a.mp4"}, {"caf" + kEscE9 + "/a.mp4"}},
      {"NUL byte", {"prog", std::string("video.mp4\0junk", 14)}, {}},
  };
  for (const auto& c : cases) {
    // All cases share one EXPECT line; the trace tells which of them failed.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter_launch_args(c.in), c.want);
  }
}

TEST_F(LaunchDir, GetLaunchArgsUsesOwnCommandLine) {
  std::string prog = (root_ / "video.mp4").string(), a = "--no-sandbox", b = "video.mp4",
              c = "nope", d = "\xff", e = "\xff.mp4";
  // The program's own path names an existing file, so it would show up in the result if the first
  // element were not skipped.
  char* argv[] = {prog.data(), a.data(), b.data(), c.data(), d.data(), e.data(), nullptr};
  set_own_arguments(6, argv);
  // Relative to this process's own working directory, and left relative.
  EXPECT_EQ(get_launch_args(), (Args{"video.mp4", kEscFF + ".mp4"}));
  // With both files gone the stored arguments are unchanged, yet the result must become empty.
  fs::remove(root_ / "\xff.mp4");
  // Computed on every call against the current disk.
  fs::remove(root_ / "video.mp4");
  EXPECT_EQ(get_launch_args(), Args{});
  // A count of 0 stores an empty list, which also keeps this test's arguments from lasting beyond
  // it.
  set_own_arguments(0, argv);
  EXPECT_EQ(get_launch_args(), Args{});
}

TEST_F(LaunchDir, SecondLaunch) {
  const std::string root = root_.string(), other = (root_ / "other").string();
  const std::string abs_video = root + "/video.mp4";
  struct Case {
    const char* what;
    Args args;
    std::string cwd;
    std::vector<std::string> log;  // "show", or "emit" + each path
  } cases[] = {
      {"paths: show, then emit, joined to the launch's folder",
       {"other-prog", "video.mp4", "missing", "dir"},
       root,
       {"show", "emit " + abs_video + " " + root + "/dir"}},
      {"no arguments: show only", {"other-prog"}, "/", {"show"}},
      {"only options and missing paths: show only", {"p", "--x", "missing"}, root, {"show"}},
      // This instance's working directory holds video.mp4, the launch's folder does not.
      {"relative to the later launch, not to the running instance",
       {"p", "only-there.mp4", "video.mp4"},
       other,
       {"show", "emit " + other + "/only-there.mp4"}},
      {"folder given with a trailing slash",
       {"p", "only-there.mp4"},
       other + "/",
       {"show", "emit " + other + "/only-there.mp4"}},
      {"absolute paths ignore the folder", {"p", abs_video}, other, {"show", "emit " + abs_video}},
      {"an option naming a file there stays an option", {"p", "--foo.mp4"}, root, {"show"}},
      {"an empty argument does not name the folder", {"p", ""}, root, {"show"}},
      {"no folder sent: relative names cannot be placed",
       {"p", "video.mp4", abs_video},
       "",
       {"show", "emit " + abs_video}},
      {"names not valid UTF-8 in the page's form",
       {"p", "\xff.mp4", "a.mp4"},
       root,
       {"show", "emit " + root + "/" + kEscFF + ".mp4"}},
      {"folder not valid UTF-8",
       {"p", "a.mp4"},
       root + "/caf\xE9",
       {"show", "emit " + root + "/caf" + kEscE9 + "/a.mp4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
    // Both callbacks write to one log, so the comparison covers their order as well as the paths,
    // and a missing "emit" proves that the second was not called.
    on_second_launch(
        c.args, c.cwd, [&] { log.push_back("show"); },
        [&](const Args& paths) {
          std::string e = "emit";
          for (const auto& p : paths) e += " " + p;
          log.push_back(e);
        });
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(LaunchDir, SecondLaunchSurvivesFailingShowAndEmit) {
  int emitted = 0;
  // The exception from the window callback is swallowed before the paths are filtered, so they
  // must still be delivered once.
  on_second_launch(
      {"p", "video.mp4"}, root_, [] { throw std::runtime_error("no window"); },
      [&](const Args&) { ++emitted; });
  EXPECT_EQ(emitted, 1);
  EXPECT_NO_THROW(on_second_launch(
      {"p", "video.mp4"}, root_, [] {}, [](const Args&) { throw std::runtime_error("no page"); }));
  // nullptr makes empty std::function objects, which the handler tests before calling.
  EXPECT_NO_THROW(on_second_launch({"p", "video.mp4"}, root_, nullptr, nullptr));
}
