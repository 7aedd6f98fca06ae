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

namespace {

// Runs each test inside its own temporary working directory holding a few entries.
class LaunchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvena-launch-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    for (const char* f :
         {"video.mp4", "--foo.mp4", "-bar.mp4", "-", "\xEF\xBF\xBD.mp4", "\xff.mp4"})
      std::ofstream(root_ / f) << "x";
    fs::create_directory(root_ / "dir");
    fs::create_directory(root_ / "other");
    std::ofstream(root_ / "other" / "only-there.mp4") << "x";
    fs::create_symlink("video.mp4", root_ / "link");
    fs::create_symlink("missing.mp4", root_ / "dangling");
    fs::create_symlink("loop", root_ / "loop");
    fs::create_directory(root_ / "locked");
    std::ofstream(root_ / "locked" / "inner.mp4") << "x";
    fs::permissions(root_ / "locked", fs::perms::none);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    std::error_code ec;
    fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path root_, old_cwd_;
};

}  // namespace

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
      // The U+FFFD-named file exists, but the argument meant the other file: not opened.
      {"not valid UTF-8", {"prog", "\xff.mp4", "video.mp4"}, {"video.mp4"}},
      {"NUL byte", {"prog", std::string("video.mp4\0junk", 14)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter_launch_args(c.in), c.want);
  }
}

TEST_F(LaunchDir, GetLaunchArgsUsesOwnCommandLine) {
  std::string prog = (root_ / "video.mp4").string(), a = "--no-sandbox", b = "video.mp4",
              c = "nope", d = "\xff";
  char* argv[] = {prog.data(), a.data(), b.data(), c.data(), d.data(), nullptr};
  set_own_arguments(5, argv);
  EXPECT_EQ(get_launch_args(), Args{"video.mp4"});
  // Computed on every call against the current disk.
  fs::remove(root_ / "video.mp4");
  EXPECT_EQ(get_launch_args(), Args{});
  set_own_arguments(0, argv);
  EXPECT_EQ(get_launch_args(), Args{});
}

TEST_F(LaunchDir, SecondLaunch) {
  struct Case {
    const char* what;
    Args args;
    std::string cwd;
    std::vector<std::string> log;  // "show", or "emit" + each path
  } cases[] = {
      {"paths: show, then emit",
       {"other-prog", "video.mp4", "missing", "dir"},
       "/",
       {"show", "emit video.mp4 dir"}},
      {"no arguments: show only", {"other-prog"}, "/", {"show"}},
      {"only options and missing paths: show only", {"p", "--x", "missing"}, "/", {"show"}},
      // Tested against this process's working directory, never the forwarded one.
      {"relative to the running instance",
       {"p", "only-there.mp4", "video.mp4"},
       (root_ / "other").string(),
       {"show", "emit video.mp4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> log;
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
  on_second_launch(
      {"p", "video.mp4"}, "/", [] { throw std::runtime_error("no window"); },
      [&](const Args&) { ++emitted; });
  EXPECT_EQ(emitted, 1);
  EXPECT_NO_THROW(on_second_launch(
      {"p", "video.mp4"}, "/", [] {}, [](const Args&) { throw std::runtime_error("no page"); }));
  EXPECT_NO_THROW(on_second_launch({"p", "video.mp4"}, "/", nullptr, nullptr));
}
