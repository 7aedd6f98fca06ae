// The platform's file service: reading, durable replacement, metadata, folder listing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace orvena::platform {
namespace {

// The expected lists are written in sorted order, so the listing is sorted too. A failed listing
// becomes a name that no test creates, so it cannot pass for an empty folder.
std::vector<std::string> sorted_names(const std::string& dir) {
  auto names = list_folder(dir);
  if (!names) return {"<cannot list>"};
  std::sort(names->begin(), names->end());
  return *names;
}

TEST(FileServiceTest, ReplaceFileContents) {
  test::TempDir tmp;
  const std::string doc = tmp / "doc.json";
  ASSERT_TRUE(replace_file_contents(doc, "first").ok());
  ASSERT_TRUE(replace_file_contents(doc, "").ok());  // empty is content too
  EXPECT_EQ(test::read_file(doc), "");
  // The length is given because of the NUL: 3 bytes, the NUL and 5 more make 9. Built from the
  // literal alone, the string would end after "new".
  ASSERT_TRUE(replace_file_contents(doc, std::string("new\0bytes", 9)).ok());
  EXPECT_EQ(test::read_file(doc), std::string("new\0bytes", 9));
  EXPECT_EQ(sorted_names(tmp.path()), std::vector<std::string>{"doc.json"});

  // Failures leave the target alone and no temporary file behind.
  test::make_dirs(tmp / "folder/inside");
  EXPECT_FALSE(replace_file_contents(tmp / "folder", "x").ok());
  EXPECT_FALSE(replace_file_contents(tmp / "missing/doc", "x").ok());
  EXPECT_FALSE(replace_file_contents(tmp.path() + "/", "x").ok());
  // Four bytes, the third a NUL. Taken as a C string the path would end at "/a", and a file named
  // a would show up in the listing below.
  EXPECT_FALSE(replace_file_contents(tmp.path() + std::string("/a\0b", 4), "x").ok());
  EXPECT_EQ(sorted_names(tmp.path()), (std::vector<std::string>{"doc.json", "folder"}));
  EXPECT_EQ(test::read_file(doc), std::string("new\0bytes", 9));
}

TEST(FileServiceTest, FailedWriteKeepsTheOriginal) {
  // A folder the writer may not create files in: the original stays whole.
  test::TempDir tmp;
  const std::string doc = tmp / "ro/doc";
  test::make_dirs(tmp / "ro");
  test::write_file(doc, "original");
  ::chmod(tmp.path().c_str(), 0755);
  ::chmod((tmp / "ro").c_str(), 0555);
  // Root may write despite mode 0555, so the replacement runs in a child that gives up root first.
  // mkdtemp makes a folder only its owner can enter; the 0755 above lets the child through, so
  // that the refusal comes from ro itself.
  auto child = test::run_in_child(
      [&] {
        auto r = replace_file_contents(doc, "replacement");
        return r.ok() ? std::string("written") : r.error().message;
      },
      true);
  ::chmod((tmp / "ro").c_str(), 0755);
  ASSERT_TRUE(child.ok);
  EXPECT_EQ(child.text, "Permission denied");
  EXPECT_EQ(test::read_file(doc), "original");
  EXPECT_EQ(sorted_names(tmp / "ro"), std::vector<std::string>{"doc"});
}

TEST(FileServiceTest, ConcurrentReplacementsEachLandWhole) {
  test::TempDir tmp;
  const std::string doc = tmp / "doc";
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop changes it while the threads run; doc can be shared, since the
    // joins come before it goes away.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The letter fixes the length: writer 0 stores 1000 times a, writer 3 stores 1300 times d.
        // A failed ASSERT here leaves only this writer's lambda, and the others carry on.
        ASSERT_TRUE(replace_file_contents(doc, std::string(1000 + t * 100, char('a' + t))).ok());
      }
    });
  }
  for (auto& w : writers) w.join();
  std::string text = test::read_file(doc);
  ASSERT_FALSE(text.empty());
  // Which writer came last is open, so the first letter tells what to expect. A mixture of two
  // writes breaks this check, a shortened text the next: c must come with 1000 + 2 * 100 = 1200
  // bytes.
  EXPECT_EQ(text, std::string(text.size(), text[0]));
  EXPECT_EQ(text.size(), 1000u + static_cast<size_t>(text[0] - 'a') * 100);
  EXPECT_EQ(sorted_names(tmp.path()), std::vector<std::string>{"doc"});
}

// Names near the 255-byte limit, linked documents and permissions: the replacement lands where
// a plain write would, and nothing but the content changes.
TEST(FileServiceTest, ReplacementKeepsNameLinkAndMode) {
  test::TempDir tmp;
  // 85 three-byte characters: 255 bytes, the longest name a folder entry can hold.
  std::string longest;
  for (int i = 0; i < 85; ++i) longest += "\xE6\x98\xA0";
  ASSERT_TRUE(replace_file_contents(tmp / longest, "a").ok());
  // The second call meets an existing file of that name. A temporary name made by lengthening this
  // one would pass 255 bytes and fail.
  ASSERT_TRUE(replace_file_contents(tmp / longest, "b").ok());
  EXPECT_EQ(test::read_file(tmp / longest), "b");

  // A link (relative, then through a second link) is kept and its final target replaced.
  test::make_dirs(tmp / "real");
  test::write_file(tmp / "real/state.json", "old");
  ASSERT_EQ(::symlink("real/state.json", (tmp / "hop").c_str()), 0);
  ASSERT_EQ(::symlink("hop", (tmp / "state.json").c_str()), 0);
  ASSERT_TRUE(replace_file_contents(tmp / "state.json", "new").ok());
  // Looks at the link itself. A rename onto tmp/state.json would have put a regular file in its
  // place.
  auto link = file_info(tmp / "state.json", Links::DoNotFollow);
  ASSERT_TRUE(link.ok() && *link);
  EXPECT_EQ((*link)->kind, FileKind::Link);
  EXPECT_EQ(test::read_file(tmp / "real/state.json"), "new");
  // A dangling link names the file to create; a loop of links is an error and changes nothing.
  ASSERT_EQ(::symlink("real/created", (tmp / "dangling").c_str()), 0);
  ASSERT_TRUE(replace_file_contents(tmp / "dangling", "made").ok());
  EXPECT_EQ(test::read_file(tmp / "real/created"), "made");
  ASSERT_EQ(::symlink("loop", (tmp / "loop").c_str()), 0);
  EXPECT_FALSE(replace_file_contents(tmp / "loop", "x").ok());

  // The permission bits survive the replacement, whatever the umask.
  for (mode_t mode : {0600, 0640, 0755}) {
    ::chmod((tmp / "real/state.json").c_str(), mode);
    // The write goes through the links, while the mode is set and read on the final file. A file
    // newly created with 0666 under umask 022 would get 0644, none of the three modes.
    ASSERT_TRUE(replace_file_contents(tmp / "state.json", "again").ok());
    struct stat st {};
    ASSERT_EQ(::stat((tmp / "real/state.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  // Strings compare byte by byte as unsigned values, so the long name, starting with 0xE6, sorts
  // after the ASCII ones. A leftover temporary file would add an entry.
  EXPECT_EQ(sorted_names(tmp.path()),
            (std::vector<std::string>{"dangling", "hop", "loop", "real", "state.json", longest}));
  EXPECT_EQ(sorted_names(tmp / "real"), (std::vector<std::string>{"created", "state.json"}));
}

TEST(FileServiceTest, ReadFileRefusesWhatIsNotAFile) {
  test::TempDir tmp;
  test::write_file(tmp / "f", "content");
  // A plain open for reading blocks on a pipe without a writer, so a reader that did not guard
  // against it would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);
  EXPECT_EQ(*read_file(tmp / "f"), "content");
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {tmp / "missing", "No such file or directory"},
      {tmp.path(), "Is a directory"},
      {tmp / "pipe", "not a regular file"},  // refused at once, never waited on
      {tmp / "f/below", "Not a directory"},
  };
  for (const auto& c : cases) {
    auto r = read_file(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error().message, c.error) << c.path;
  }
}

TEST(FileServiceTest, FileInfoTellsMissingFromUnreachable) {
  test::TempDir tmp;
  test::make_dirs(tmp / "d");
  test::write_file(tmp / "d/f", "12345");
  ASSERT_EQ(::symlink("d/f", (tmp / "link").c_str()), 0);

  auto f = file_info(tmp / "d/f");
  ASSERT_TRUE(f.ok() && f->has_value());
  EXPECT_EQ((*f)->kind, FileKind::Regular);
  EXPECT_EQ((*f)->size, 5u);
  EXPECT_EQ((*file_info(tmp / "d"))->kind, FileKind::Folder);
  EXPECT_EQ((*file_info(tmp / "link"))->kind, FileKind::Regular);
  EXPECT_EQ((*file_info(tmp / "link", Links::DoNotFollow))->kind, FileKind::Link);

  // "Nothing there" is a success with an empty optional, not an error. That includes a path
  // running through the regular file d/f, the empty path and one with a NUL inside.
  for (const std::string& missing :
       {tmp / "nothing", tmp / "d/f/below", std::string(), std::string("a\0b", 3)}) {
    auto r = file_info(missing);
    ASSERT_TRUE(r.ok()) << missing;
    EXPECT_FALSE(r->has_value()) << missing;
  }

  // A folder on the way without search permission: the entry may well be there.
  ::chmod(tmp.path().c_str(), 0755);
  ::chmod((tmp / "d").c_str(), 0600);
  // Mode 0600 lacks the search bit, which stops everyone but root from looking up d/f, hence the
  // child. Only the error text may come back, since "missing" would be untrue of an existing file.
  auto child = test::run_in_child(
      [&] {
        auto r = file_info(tmp / "d/f");
        return r.ok() ? std::string(*r ? "found" : "missing") : r.error().message;
      },
      true);
  ::chmod((tmp / "d").c_str(), 0755);
  ASSERT_TRUE(child.ok);
  EXPECT_EQ(child.text, "Permission denied");
}

TEST(FileServiceTest, FolderEntriesAndInfo) {
  test::TempDir tmp;
  test::make_dirs(tmp / "top/sub");
  test::write_file(tmp / "top/a.mp4", "abc");
  ASSERT_EQ(::symlink("sub", (tmp / "top/link").c_str()), 0);
  ASSERT_EQ(::mkfifo((tmp / "top/pipe").c_str(), 0600), 0);

  auto folder = open_folder(tmp / "top");
  ASSERT_TRUE(folder);
  std::map<std::string, FileKind> kinds;
  // The map makes the order of the entries irrelevant. The kinds are those of the entries
  // themselves: link stays a Link here, though info() with Follow reports the folder behind it.
  for (const auto& e : folder->entries()) kinds[e.name] = e.kind;
  EXPECT_EQ(kinds, (std::map<std::string, FileKind>{{"a.mp4", FileKind::Regular},
                                                    {"link", FileKind::Link},
                                                    {"pipe", FileKind::Other},
                                                    {"sub", FileKind::Folder}}));
  EXPECT_EQ(folder->info("a.mp4", Links::Follow)->size, 3u);
  EXPECT_EQ(folder->info("link", Links::Follow)->kind, FileKind::Folder);
  EXPECT_EQ(folder->info("missing", Links::Follow), std::nullopt);

  // A link in a folder's place is refused when links are not to be followed.
  EXPECT_TRUE(open_folder(tmp / "top/link"));
  EXPECT_FALSE(open_folder(tmp / "top/link", Links::DoNotFollow));
  EXPECT_FALSE(open_folder(tmp / "top/a.mp4"));
  EXPECT_FALSE(open_folder(tmp / "missing"));
  EXPECT_EQ(list_folder(tmp / "missing"), std::nullopt);
  EXPECT_EQ(sorted_names(tmp / "top"), (std::vector<std::string>{"a.mp4", "link", "pipe", "sub"}));
}

TEST(FileServiceTest, MakeFolders) {
  test::TempDir tmp;
  ASSERT_TRUE(make_folders(tmp / "a/b/c").ok());
  EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
  EXPECT_TRUE(make_folders(tmp / "a/b/c").ok());  // already there
  test::write_file(tmp / "file", "x");
  auto blocked = make_folders(tmp / "file/below");
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error().message, "Not a directory");
}

// The media server's bodies: the kernel hands a part of the file to a socket, from anywhere in
// it, and says so when the part lies past the end.
TEST(FileServiceTest, SendFilePartWritesThatPartToASocket) {
  test::TempDir tmp;
  const std::string path = tmp / "clip.bin";
  std::string bytes(100000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  test::write_file(path, bytes);
  auto file = open_regular_file(path);
  ASSERT_TRUE(file.ok());
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Descriptor out(pair[0]), in(pair[1]);

  struct Case {
    uint64_t offset;
    size_t size;
    size_t sent;
  };
  for (const Case& c : {Case{0, 10, 10}, Case{4093, 5000, 5000}, Case{99990, 64, 10},
                        Case{100000, 64, 0}, Case{5'000'000'000ULL, 64, 0}}) {
    SCOPED_TRACE(c.offset);
    auto sent = send_file_part(out, file->fd, c.offset, c.size);
    ASSERT_TRUE(sent.ok()) << sent.error().message;
    EXPECT_FALSE(sent->unsupported);
    ASSERT_EQ(sent->bytes, c.sent);
    std::string got(c.sent, '\0');
    if (c.sent) {
      ASSERT_EQ(::recv(in.get(), got.data(), got.size(), MSG_WAITALL), ssize_t(c.sent));
    }
    EXPECT_EQ(got, bytes.substr(std::min<uint64_t>(c.offset, bytes.size()), c.sent));
  }
  // A socket that is gone is an error, not a part sent.
  in = Descriptor();
  ::signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(send_file_part(out, file->fd, 0, 10).ok());
}

TEST(FileServiceTest, RandomBytesDiffer) {
  unsigned char a[16] = {}, b[16] = {};
  ASSERT_TRUE(random_bytes(a, sizeof a));
  ASSERT_TRUE(random_bytes(b, sizeof b));
  // Both buffers start as zeros, so a call that reported success without filling them would fail
  // here. Two random 16-byte values agree about once in 2^128.
  EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

}  // namespace
}  // namespace orvena::platform
