// The Linux platform layer: folders, user directories, mount roots, canonical paths, file
// replacement.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "test_support.h"

namespace fs = std::filesystem;

namespace orvena::platform {
namespace {

using test::TestHome;

// TestHome names the data and cache folders without creating them, so the directories found below
// were made by the two calls.
TEST(PlatformTest, ApplicationFolders) {
  TestHome home;
  auto data = data_folder();
  auto local = local_data_folder();
  ASSERT_TRUE(data.ok());
  ASSERT_TRUE(local.ok());
  EXPECT_EQ(data->native(), home.data + "/com.quillmark.orvena-player");
  EXPECT_EQ(local->native(), home.cache + "/com.quillmark.orvena-player");
  EXPECT_NE(*data, *local);
  EXPECT_TRUE(fs::is_directory(*data));
  EXPECT_TRUE(fs::is_directory(*local));

  // Unset or relative variables fall back below HOME; the folders are made afresh each call.
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("XDG_CACHE_HOME", "cache", 1);
  // A relative XDG value is ignored as though unset. These calls must see the changed variables,
  // so a result remembered from the first round would fail.
  EXPECT_EQ(data_folder()->native(), home.home + "/.local/share/com.quillmark.orvena-player");
  EXPECT_EQ(local_data_folder()->native(), home.home + "/.cache/com.quillmark.orvena-player");
  fs::remove_all(home.home + "/.cache");
  EXPECT_TRUE(local_data_folder().ok());
  EXPECT_TRUE(fs::is_directory(home.home + "/.cache/com.quillmark.orvena-player"));
}

TEST(PlatformTest, UserDirectories) {
  TestHome home;
  struct Case {
    const char* file;
    std::optional<std::string> pictures;  // below HOME when relative
  };
  // Blanks around the key and a final slash are dropped, an escaped quote becomes a plain one, and
  // the later of two lines wins (A, then B, gives B). A value that is unquoted or neither absolute
  // nor below $HOME yields nothing. The key must match as a whole, so XDG_PICTURES_DIRS does not
  // count.
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "Pictures"},
      {"# comment\n  XDG_PICTURES_DIR = \"$HOME/My Pictures/\"  \n", "My Pictures"},
      {"XDG_PICTURES_DIR=\"/srv/pics\"\n", std::string("/srv/pics")},
      {"XDG_PICTURES_DIR=\"$HOME/Say \\\"cheese\\\"\"\n", "Say \"cheese\""},
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "B"},
      {"XDG_PICTURES_DIR=\"relative/dir\"\n", std::nullopt},
      {"XDG_PICTURES_DIR=$HOME/unquoted\n", std::nullopt},
      {"XDG_PICTURES_DIRS=\"$HOME/x\"\n", std::nullopt},
      {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    home.write_user_dirs(c.file);
    auto got = pictures_folder();
    std::optional<std::string> want = c.pictures;
    // "My Pictures" is expected as the test home plus "/My Pictures", while "/srv/pics" is
    // compared as it is.
    if (want && want->front() != '/') want = home.home + "/" + *want;
    EXPECT_EQ(got ? std::optional<std::string>(got->native()) : std::nullopt, want) << c.file;
  }
  fs::remove(home.config + "/user-dirs.dirs");
  EXPECT_EQ(pictures_folder(), std::nullopt);
  EXPECT_EQ(videos_folder(), std::nullopt);
}

std::string me() {
  passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

TEST(PlatformTest, VolumeRoot) {
  const std::string u = me();
  struct Case {
    std::string path;
    std::string root;
  };
  // A path must go on below a mount folder for that folder to count: /mnt/backup/films/a.mp4 gives
  // /mnt/backup, but /mnt/backup alone gives /. Below /media the user's name is a level of its
  // own, so the disk is one step further down than in /media/usb0. A relative or empty path has no
  // root. None of these paths is created here.
  const Case cases[] = {
      {"/media/" + u + "/USB STICK/films/a.mp4", "/media/" + u + "/USB STICK"},
      {"/run/media/" + u + "/Disk/a.mp4", "/run/media/" + u + "/Disk"},
      {"/run/media/someone/Disk/a.mp4", "/run/media/someone/Disk"},
      {"/media/usb0/a.mp4", "/media/usb0"},
      {"/media//" + u + "/./Disk/a.mp4", "/media/" + u + "/Disk"},
      {"/mnt/backup/films/a.mp4", "/mnt/backup"},
      {"/mnt", "/"},
      // Beside a mount folder rather than below one: no removable disk to wait for.
      {"/mnt/a.mp4", "/"},
      {"/mnt/backup", "/"},
      {"/media/" + u + "/a.mp4", "/"},
      {"/run/media/" + u + "/a.mp4", "/"},
      {"/home/x/Videos/a.mp4", "/"},
      {"/", "/"},
      {"a.mp4", ""},
      {"./a.mp4", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(volume_root(c.path), c.root) << c.path;
}

TEST(PlatformTest, VolumePresentUnlessMissingOrEmpty) {
  test::TempDir tmp;
  EXPECT_TRUE(volume_present("/"));
  EXPECT_TRUE(volume_present("/proc"));      // a mount point
  EXPECT_FALSE(volume_present(tmp.path()));  // an empty folder: an unplugged disk's leftover
  EXPECT_FALSE(volume_present(tmp / "missing"));
  EXPECT_FALSE(volume_present(""));
  // The same folder was reported absent while empty; one hidden file is enough to change that.
  test::write_file(tmp / ".hidden", "x");  // a plain folder with content is ordinary storage
  EXPECT_TRUE(volume_present(tmp.path()));
}

TEST(PlatformTest, CanonicalPath) {
  test::TempDir tmp;
  test::make_dirs(tmp / "a/b");
  test::write_file(tmp / "a/b/f.mp4", "x");
  ASSERT_EQ(::symlink((tmp / "a").c_str(), (tmp / "link").c_str()), 0);
  // The expected path matches only because TempDir holds a path already free of links.
  EXPECT_EQ(canonical_path(tmp / "link/./b//f.mp4"), tmp / "a/b/f.mp4");
  EXPECT_EQ(canonical_path(tmp / "a/b/../b"), tmp / "a/b");
  EXPECT_EQ(canonical_path(tmp / "missing"), std::nullopt);
  EXPECT_EQ(canonical_path(""), std::nullopt);
  // Cut at the NUL this would be /tmp, an existing folder, and would give a result.
  EXPECT_EQ(canonical_path(std::string("/tmp\0/x", 7)), std::nullopt);
}

}  // namespace
}  // namespace orvena::platform
