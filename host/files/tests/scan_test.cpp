// scan_videos, list_siblings, find_removed, get_video_dir on real temporary trees.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "files/files.h"
#include "platform/platform.h"
#include "test_support.h"

namespace orvena::files {
namespace {

using test::TempDir;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class ScanTest : public ::testing::Test {
 protected:
  void touch(const std::string& rel, std::string_view content = "x") {
    std::string p = tmp / rel;
    test::make_dirs(std::filesystem::path(p).parent_path());
    test::write_file(p, content);
  }
  void dir(const std::string& rel) { test::make_dirs(tmp / rel); }
  // Paths relative to the temporary root, in result order.
  std::vector<std::string> rel(const std::vector<VideoFile>& files) const {
    std::vector<std::string> out;
    for (const auto& f : files) {
      out.push_back(f.path.rfind(tmp.path() + "/", 0) == 0 ? f.path.substr(tmp.path().size() + 1)
                                                           : f.path);
    }
    return out;
  }
  std::vector<std::string> scan(const std::vector<std::string>& paths, bool recursive) {
    auto r = scan_videos(paths, recursive);
    EXPECT_TRUE(r.ok());
    return r.ok() ? rel(*r) : std::vector<std::string>{};
  }

  TempDir tmp;
};

TEST_F(ScanTest, FolderWalkOrderDepthAndExtensions) {
  // Code-point order (upper case first), a folder interleaved at its sorted place, "c" before
  // "c.MKV" (a proper prefix sorts first), extensions compared after lower-casing, names whose
  // only dot leads have no extension, folders named like videos are not files.
  for (const char* f :
       {"B.mp4", "a.mp4", "c.MKV", "c.mp4", "d.txt", ".mp4", "e.", "f.M2TS", "g.mpeg", "h.3GP",
        "c/z.mp4", "c/a/y.webm", "c/a/deeper/x.ogv", "c/readme", "dir.mp4/inside.mov"}) {
    touch(f);
  }
  EXPECT_THAT(scan({tmp.path()}, false),
              ElementsAre("B.mp4", "a.mp4", "c.MKV", "c.mp4", "f.M2TS", "g.mpeg", "h.3GP"));
  EXPECT_THAT(scan({tmp.path()}, true),
              ElementsAre("B.mp4", "a.mp4", "c/a/deeper/x.ogv", "c/a/y.webm", "c/z.mp4", "c.MKV",
                          "c.mp4", "dir.mp4/inside.mov", "f.M2TS", "g.mpeg", "h.3GP"));
}

TEST_F(ScanTest, RecordFields) {
  touch("v/clip.mp4", "12345");
  test::set_mtime(tmp / "v/clip.mp4", 1);
  auto r = scan_videos({tmp / "v"}, true);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->size(), 1u);
  const VideoFile& v = (*r)[0];
  EXPECT_EQ(v.path, tmp / "v/clip.mp4");
  EXPECT_EQ(v.name, "clip.mp4");
  EXPECT_EQ(v.folder, tmp / "v");
  EXPECT_EQ(v.size, 5u);
  EXPECT_EQ(v.modified, 1u);
  EXPECT_EQ(to_json(v).dump(),
            "{\"path\":\"" + v.path +
                "\",\"name\":\"clip.mp4\",\"size\":5,\"modified\":1,\"folder\":\"" + v.folder +
                "\"}");
}

TEST_F(ScanTest, ModifiedTimeBefore1970IsZero) {
  struct Case {
    int64_t mtime;
    uint64_t expected;
  };
  const Case cases[] = {
      {1, 1}, {0, 0}, {-1, 0}, {-315619200, 0 /* 1960 */}, {1700000000, 1700000000}};
  for (const auto& c : cases) {
    touch("t.mp4");
    test::set_mtime(tmp / "t.mp4", c.mtime);
    auto r = scan_videos({tmp / "t.mp4"}, false);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ((*r)[0].modified, c.expected) << "mtime " << c.mtime;
  }
}

TEST_F(ScanTest, LinksAreNeitherFollowedNorReported) {
  touch("outside/linked.mp4");
  touch("outside/target.mkv");
  touch("lib/real.mp4");
  ASSERT_EQ(::symlink((tmp / "outside").c_str(), (tmp / "lib/folder-link").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "outside/target.mkv").c_str(), (tmp / "lib/file-link.mp4").c_str()),
            0);
  ASSERT_EQ(::symlink((tmp / "nowhere.mp4").c_str(), (tmp / "lib/dangling.mp4").c_str()), 0);
  EXPECT_THAT(scan({tmp / "lib"}, true), ElementsAre("lib/real.mp4"));
  // Named directly, links lead to their targets, under the targets' canonical paths.
  EXPECT_THAT(scan({tmp / "lib/folder-link"}, true),
              ElementsAre("outside/linked.mp4", "outside/target.mkv"));
  EXPECT_THAT(scan({tmp / "lib/file-link.mp4"}, true), ElementsAre("outside/target.mkv"));
  EXPECT_THAT(scan({tmp / "lib/dangling.mp4"}, true), IsEmpty());
}

TEST_F(ScanTest, DuplicatesKeepTheirFirstPosition) {
  touch("v/a.mp4");
  touch("v/b.mp4");
  touch("w/c.mp4");
  touch("x/clip.mp4");
  touch("x/Clip.mp4");
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{tmp / "v", tmp / "v"}, {"v/a.mp4", "v/b.mp4"}},
      {{tmp / "v/b.mp4", tmp / "v", tmp / "w"}, {"v/b.mp4", "v/a.mp4", "w/c.mp4"}},
      {{tmp / "v", tmp / "v/b.mp4"}, {"v/a.mp4", "v/b.mp4"}},
      // Different spellings of one path come out canonical and once.
      {{tmp / "v/./a.mp4", tmp / "v//a.mp4", tmp / "w/../v"}, {"v/a.mp4", "v/b.mp4"}},
      {{tmp / "missing", tmp / "v/a.mp4", "", tmp / "w"}, {"v/a.mp4", "w/c.mp4"}},
      // File names are case-sensitive: names that differ only in letter case are two files.
      {{tmp / "x"}, {"x/Clip.mp4", "x/clip.mp4"}},
      {{tmp / "x/clip.mp4", tmp / "x"}, {"x/clip.mp4", "x/Clip.mp4"}},
  };
  for (const auto& c : cases) EXPECT_THAT(scan(c.paths, true), ElementsAreArray(c.expected));
}

TEST_F(ScanTest, SingleFileArguments) {
  touch("v/A.MKV");
  touch("v/notes.txt");
  ASSERT_EQ(::mkfifo((tmp / "v/pipe.mp4").c_str(), 0600), 0);
  EXPECT_THAT(scan({tmp / "v/A.MKV"}, false), ElementsAre("v/A.MKV"));
  EXPECT_THAT(scan({tmp / "v/notes.txt"}, false), IsEmpty());
  EXPECT_THAT(scan({tmp / "v/pipe.mp4"}, false), IsEmpty());
  EXPECT_THAT(scan({tmp / "v/none.mp4"}, false), IsEmpty());
  EXPECT_THAT(scan({std::string("a.mp4\0.txt", 10)}, false), IsEmpty());
}

TEST_F(ScanTest, NamesThatAreNotUtf8) {
  // Latin-1 names from an old archive, in a folder named the same way.
  touch("caf\xE9/caf\xE9.mkv");
  touch("caf\xE9/ok.mp4");
  touch("caf\xE9/\xFF.mp4");
  touch("caf\xE9/\xEF\xBF\xBD.mp4");  // a real U+FFFD name beside the 0xFF one
  const std::string native_folder = tmp / "caf\xE9";
  auto r = scan_videos({native_folder}, false);
  ASSERT_TRUE(r.ok());
  // The page's form: 0xE9 is U+10FFE9 and 0xFF is U+10FFFF. Raw byte order: "caf\xE9" (0x63)
  // < "ok" (0x6F) < U+FFFD (0xEF) < "\xFF".
  const std::string folder = tmp / "caf\xF4\x8F\xBF\xA9";
  std::vector<std::string> paths, names, natives;
  for (const auto& v : *r) {
    paths.push_back(v.path);
    names.push_back(v.name);
    natives.push_back(platform::path_from_page(v.path));
    EXPECT_EQ(v.folder, folder);
    // Valid UTF-8 all through, so it reaches the page as JSON.
    EXPECT_NO_THROW((void)to_json(v).dump());
  }
  EXPECT_THAT(paths, ElementsAre(folder + "/caf\xF4\x8F\xBF\xA9.mkv", folder + "/ok.mp4",
                                 folder + "/\xEF\xBF\xBD.mp4", folder + "/\xF4\x8F\xBF\xBF.mp4"));
  EXPECT_THAT(names,
              ElementsAre("caf\xEF\xBF\xBD.mkv", "ok.mp4", "\xEF\xBF\xBD.mp4", "\xEF\xBF\xBD.mp4"));
  // Handed back, each path names its own file, the two U+FFFD-looking ones included.
  EXPECT_THAT(natives,
              ElementsAre(native_folder + "/caf\xE9.mkv", native_folder + "/ok.mp4",
                          native_folder + "/\xEF\xBF\xBD.mp4", native_folder + "/\xFF.mp4"));
  EXPECT_THAT(find_removed(natives), IsEmpty());

  // A second sync, the file on its own, and its siblings all give the same paths, so the
  // library keeps its entries, progress and thumbnails.
  auto again = scan_videos({native_folder}, true);
  ASSERT_TRUE(again.ok());
  ASSERT_EQ(again->size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ((*again)[i].path, paths[i]);
  auto single = scan_videos({natives[0]}, false);
  ASSERT_TRUE(single.ok());
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ((*single)[0].path, paths[0]);
  std::vector<std::string> sibling_paths;
  for (const auto& v : list_siblings(natives[0])) sibling_paths.push_back(v.path);
  EXPECT_THAT(sibling_paths, UnorderedElementsAre(paths[0], paths[1], paths[2], paths[3]));
}

TEST_F(ScanTest, UnreadableFoldersAndEntriesAreSkipped) {
  // Root reads every folder, so the scan runs in a child process that has dropped to an
  // unprivileged user, where permissions apply.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
  touch("t/a.mp4");
  touch("t/locked/hidden.mp4");
  touch("t/m/seen.mp4");
  touch("t/noexec/listed-but-unreadable.mp4");
  touch("t/z.mp4");
  for (const char* d : {"t", "t/m"}) ::chmod((tmp / d).c_str(), 0755);
  for (const char* f : {"t/a.mp4", "t/m/seen.mp4", "t/z.mp4"}) ::chmod((tmp / f).c_str(), 0644);
  ASSERT_EQ(::chmod((tmp / "t/locked").c_str(), 0000), 0);
  ASSERT_EQ(::chmod((tmp / "t/noexec").c_str(), 0444), 0);  // listable, entries cannot be read
  std::string root = tmp / "t";
  auto child = test::run_in_child(
      [&] {
        auto r = scan_videos({root}, true);
        std::string out;
        for (const auto& v : *r) out += v.name + "\n";
        return out;
      },
      true);
  if (!child.ok) GTEST_SKIP() << "cannot run a child without privileges here";
  EXPECT_EQ(child.text, "a.mp4\nseen.mp4\nz.mp4\n");
}

TEST_F(ScanTest, DeepTreesDoNotUseTheCallStack) {
  std::string p = "deep";
  for (int i = 0; i < 400; ++i) p += "/d";
  touch(p + "/bottom.mp4");
  touch("deep/top.mp4");
  auto found = scan({tmp / "deep"}, true);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], p + "/bottom.mp4");
}

TEST_F(ScanTest, ConcurrentScansAreIndependent) {
  for (int d = 0; d < 20; ++d) {
    for (int f = 0; f < 20; ++f)
      touch("c/" + std::to_string(d) + "/" + std::to_string(f) + (f % 3 ? ".mp4" : ".txt"));
  }
  auto expected = scan({tmp / "c"}, true);
  ASSERT_EQ(expected.size(), 260u);
  std::vector<std::vector<std::string>> results(4);
  std::vector<std::thread> threads;
  for (auto& r : results) {
    threads.emplace_back([&] { r = rel(*scan_videos({tmp / "c", tmp / "c"}, true)); });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST_F(ScanTest, ListSiblings) {
  touch("s/b.mp4");
  touch("s/a.MOV");
  touch("s/notes.txt");
  touch("s/dir.mkv/x.mp4");
  touch("elsewhere/t.webm");
  ASSERT_EQ(::symlink((tmp / "elsewhere/t.webm").c_str(), (tmp / "s/link.webm").c_str()), 0);
  auto siblings = list_siblings(tmp / "s/b.mp4");
  std::vector<std::string> names;
  for (const auto& v : siblings) {
    names.push_back(v.name);
    EXPECT_EQ(v.folder, tmp / "s");
    EXPECT_EQ(v.path, tmp / "s/" + v.name);
  }
  // Listing order is the file system's; links to files count (metadata follows links).
  EXPECT_THAT(names, UnorderedElementsAre("b.mp4", "a.MOV", "link.webm"));
  EXPECT_THAT(list_siblings(tmp / "s/whatever-name"), ::testing::SizeIs(3));
  EXPECT_THAT(list_siblings(tmp / "gone/a.mp4"), IsEmpty());
  EXPECT_THAT(list_siblings("a.mp4"), IsEmpty());
  EXPECT_THAT(list_siblings("/"), IsEmpty());
  EXPECT_THAT(list_siblings(""), IsEmpty());
  EXPECT_THAT(list_siblings(tmp / "s/notes.txt/a.mp4"), IsEmpty());
}

std::string user_name() {
  passwd* pw = ::getpwuid(::geteuid());
  return pw ? pw->pw_name : "";
}

TEST_F(ScanTest, FindRemoved) {
  touch("r/here.mp4");
  touch("r/gone.mp4");
  std::filesystem::remove(tmp / "r/gone.mp4");
  const std::string absent_media = "/media/" + user_name() + "/orvena-test-absent-disk/clip.mp4";
  const std::string absent_mnt = "/mnt/orvena-test-absent-disk/clip.mp4";
  const std::vector<std::string> paths = {tmp / "r/here.mp4", tmp / "r/gone.mp4",
                                          tmp / "r",          "orvena-relative-missing.mp4",
                                          absent_media,       absent_mnt,
                                          tmp / "r/gone.mp4", tmp / "r/here.mp4/under-a-file.mp4"};
  EXPECT_THAT(find_removed(paths),
              ElementsAre(tmp / "r/gone.mp4", "orvena-relative-missing.mp4", tmp / "r/gone.mp4",
                          tmp / "r/here.mp4/under-a-file.mp4"));
  EXPECT_THAT(find_removed({}), IsEmpty());
}

// Removable-media folders on a temporary tree: only a mount folder that is missing or empty,
// which is what an unplugged disk leaves, holds back the paths below it.
TEST_F(ScanTest, FindRemovedHoldsBackOnlyWhatAnUnpluggedDiskLeaves) {
  const platform::MountFolders mounts{tmp / "mnt", tmp / "media", tmp / "run/media", "me"};
  dir("mnt/empty");
  touch("mnt/films/kept.mp4");
  dir("media/me/Empty Stick");
  touch("media/me/Stick/other.mp4");
  touch("media/usb0/other.mp4");
  touch("run/media/me/Disk/other.mp4");
  struct Case {
    std::string path;
    bool removed;
  };
  const Case cases[] = {
      {tmp / "mnt/unplugged/clip.mp4", false},
      {tmp / "mnt/empty/clip.mp4", false},
      {tmp / "mnt/films/gone.mp4", true},
      {tmp / "mnt/films/deep/gone.mp4", true},
      {tmp / "mnt/gone.mp4", true},
      {tmp / "media/me/gone.mp4", true},
      {tmp / "media/me/Unplugged/clip.mp4", false},
      {tmp / "media/me/Empty Stick/clip.mp4", false},
      {tmp / "media/me/Stick/gone.mp4", true},
      {tmp / "media/usb1/clip.mp4", false},
      {tmp / "media/usb0/gone.mp4", true},
      {tmp / "run/media/me/Unplugged/clip.mp4", false},
      {tmp / "run/media/me/Disk/gone.mp4", true},
      {tmp / "run/media/me/gone.mp4", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(find_removed({c.path}, {.mounts = mounts}).size(), c.removed ? 1u : 0u) << c.path;
  }
}

// A share that has gone away holds a stat for minutes: the answer comes within the limit, with
// what was checked by then, and the paths not reached are not reported.
TEST_F(ScanTest, FindRemovedAnswersInTimeWhenAStatHangs) {
  touch("r/here.mp4");
  const std::string gone = tmp / "r/gone.mp4";
  const std::string on_share = tmp / "share/gone.mp4";
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  RemovedCheck check;
  check.limit = std::chrono::milliseconds(300);
  check.info = [released, on_share](const std::string& p) {
    if (p.rfind(on_share, 0) == 0) released.wait();  // the share does not answer
    return platform::file_info(p);
  };
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_THAT(find_removed({tmp / "r/here.mp4", gone, on_share, gone}, check), ElementsAre(gone));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
  release->set_value();
}

TEST_F(ScanTest, FindRemovedDoesNotReportWhatItCannotReach) {
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
  touch("p/private/kept.mp4");
  ASSERT_EQ(::chmod((tmp / "p").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((tmp / "p/private").c_str(), 0700), 0);
  std::string kept = tmp / "p/private/kept.mp4";
  std::string gone = tmp / "p/gone.mp4";
  auto child = test::run_in_child(
      [&] {
        std::string out;
        for (const auto& p : find_removed({kept, gone})) out += p + "\n";
        return out;
      },
      true);
  if (!child.ok) GTEST_SKIP() << "cannot run a child without privileges here";
  EXPECT_EQ(child.text, gone + "\n");
}

TEST_F(ScanTest, VideoDirFollowsTheUserDirectories) {
  test::TestHome home;
  EXPECT_EQ(get_video_dir(), home.videos());
  // A Latin-1 folder name reaches the page in its path form.
  home.write_user_dirs("XDG_VIDEOS_DIR=\"$HOME/Vid\xE9os\"\n");
  EXPECT_EQ(get_video_dir(), home.home + "/Vid\xF4\x8F\xBF\xA9os");
  home.write_user_dirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  EXPECT_EQ(get_video_dir(), std::nullopt);
}

}  // namespace
}  // namespace orvena::files
