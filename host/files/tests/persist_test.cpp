// load_state, save_state, save_thumb, save_screenshot and the Base64 decoder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "common/text.h"
#include "files/base64.h"
#include "files/files.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace orvena::files {
namespace {

using test::TestHome;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class PersistTest : public ::testing::Test {
 protected:
  std::string app_data() const { return home.data + "/com.quillmark.orvena-player"; }
  std::string state() const { return app_data() + "/state.json"; }
  std::string thumbs() const { return home.cache + "/com.quillmark.orvena-player/thumbs"; }
  TestHome home;
};

TEST_F(PersistTest, StateRoundTrip) {
  // First run: the data folder is made, and there is no document yet.
  auto first = load_state();
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(*first, std::nullopt);
  EXPECT_TRUE(fs::is_directory(app_data()));
  EXPECT_EQ(test::permission_bits(app_data()), 0700u);

  // An empty text is a document, not the absence of one.
  ASSERT_TRUE(save_state("").ok());
  EXPECT_EQ(test::read_file(state()), "");
  EXPECT_EQ(*load_state(), std::optional<std::string>(""));

  const std::string doc = "{\"v\":2,\"recents\":[\"C:\\\\V\\\\\xC3\xA9t\xC3\xA9.mp4\"]}";
  ASSERT_TRUE(save_state("{\"old\":true}").ok());
  ASSERT_TRUE(save_state(doc).ok());
  EXPECT_EQ(test::read_file(state()), doc);
  EXPECT_EQ(names_in(app_data()), std::vector<std::string>{"state.json"});
  EXPECT_EQ(*load_state(), std::optional<std::string>(doc));
}

TEST_F(PersistTest, StateThatIsNotUtf8IsSetAsideAndNeverReplaced) {
  test::make_dirs(app_data());
  const std::string first = "{\"a\":\"\xFF\"}";
  const std::string second = "\xC3\x28 second";
  test::write_file(state(), first);
  auto r = load_state();
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(*r, std::nullopt);  // the next start is clean
  EXPECT_FALSE(test::exists(state()));
  EXPECT_EQ(test::read_file(state() + ".unreadable"), first);

  // Another one later: a name of its own, the first one kept as it was.
  test::write_file(state(), second);
  ASSERT_TRUE(load_state().ok());
  EXPECT_EQ(test::read_file(state() + ".unreadable"), first);
  EXPECT_EQ(test::read_file(state() + ".unreadable-2"), second);

  // A save afterwards writes a fresh document and leaves both aside.
  ASSERT_TRUE(save_state("{}").ok());
  EXPECT_THAT(names_in(app_data()), ::testing::ElementsAre("state.json", "state.json.unreadable",
                                                           "state.json.unreadable-2"));
}

TEST_F(PersistTest, StateThatIsNotJsonIsSetAsideWhileBlankTextIsAnEmptyDocument) {
  test::make_dirs(app_data());
  const std::string cut = "{\"recents\":[{\"path\":\"/v/a.mp4\"";  // a write cut short
  test::write_file(state(), cut);
  auto r = load_state();
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(*r, std::nullopt);
  EXPECT_EQ(test::read_file(state() + ".unreadable"), cut);

  test::write_file(state(), " \n");
  EXPECT_EQ(*load_state(), std::optional<std::string>(" \n"));
  EXPECT_TRUE(test::exists(state()));
}

TEST_F(PersistTest, StateThatCannotBeReadIsLeftAlone) {
  test::make_dirs(app_data());
  test::make_dirs(state());  // exists, cannot be read as a file
  EXPECT_FALSE(load_state().ok());
  EXPECT_TRUE(fs::is_directory(state()));

  fs::remove(state());
  fs::create_symlink("state.json", state());  // a loop: there, and unreadable
  EXPECT_FALSE(load_state().ok());
  EXPECT_EQ(fs::read_symlink(state()), "state.json");
  EXPECT_THAT(names_in(app_data()), ::testing::ElementsAre("state.json"));
}

TEST_F(PersistTest, DataFolderThatCannotBeMade) {
  test::write_file(home.root() / "file", "x");
  ::setenv("XDG_DATA_HOME", (home.root() / "file/below").c_str(), 1);
  EXPECT_FALSE(load_state().ok());
  EXPECT_FALSE(save_state("{}").ok());
  // A relative XDG_DATA_HOME is invalid and ignored: the default below HOME is used.
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  ASSERT_TRUE(save_state("{}").ok());
  EXPECT_TRUE(test::exists(home.home + "/.local/share/com.quillmark.orvena-player/state.json"));
}

TEST_F(PersistTest, FailedWriteKeepsTheOldDocument) {
  // No new file can be made beside the document: the old one stays whole, nothing is left.
  ASSERT_TRUE(save_state("{\"n\":1}").ok());
  for (std::string p = app_data(); p != home.root().path(); p = fs::path(p).parent_path())
    ::chmod(p.c_str(), 0755);
  ::chmod(home.root().path().c_str(), 0755);
  ASSERT_EQ(::chmod(app_data().c_str(), 0555), 0);
  auto child = test::run_in_child(
      [] {
        auto r = save_state("{\"n\":2}");
        return r.ok() ? std::string("saved") : r.error().message;
      },
      true);
  ::chmod(app_data().c_str(), 0700);
  ASSERT_TRUE(child.ok);
  EXPECT_EQ(child.text, "Permission denied");
  EXPECT_EQ(test::read_file(state()), "{\"n\":1}");
  EXPECT_EQ(names_in(app_data()), std::vector<std::string>{"state.json"});
}

TEST_F(PersistTest, FailedRenameKeepsTheOldDocument) {
  // A rename over a file of another owner in a sticky folder fails (EPERM), while writing the
  // temporary file beside it works: the child runs without root's privileges for that.
  if (!test::running_as_root()) GTEST_SKIP() << "needs root to give state.json another owner";
  ASSERT_TRUE(save_state("{\"n\":1}").ok());
  for (std::string p = app_data(); p != home.root().path(); p = fs::path(p).parent_path())
    ::chmod(p.c_str(), 0755);
  ::chmod(home.root().path().c_str(), 0755);
  ASSERT_EQ(::chmod(app_data().c_str(), 01777), 0);
  auto child = test::run_in_child(
      [] {
        auto r = save_state("{\"n\":2}");
        return r.ok() ? std::string("saved") : r.error().message;
      },
      true);
  ASSERT_TRUE(child.ok);
  EXPECT_EQ(child.text, "Operation not permitted");
  EXPECT_EQ(test::read_file(state()), "{\"n\":1}");
  EXPECT_EQ(names_in(app_data()), std::vector<std::string>{"state.json"});  // temporary file gone
}

// The document a saver writes in round `i`: its size varies, and its content is checkable.
std::string document(int i) {
  std::string pad(static_cast<size_t>(static_cast<uint64_t>(i) * 7919 % 60000),
                  static_cast<char>('a' + i % 26));
  return "{\"i\":" + std::to_string(i) + ",\"pad\":\"" + pad + "\"}";
}

bool is_one_of_the_documents(const std::string& text) {
  if (text.rfind("{\"i\":", 0) != 0) return false;
  size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  int i = std::atoi(text.substr(5, comma - 5).c_str());
  return text == document(i);
}

TEST_F(PersistTest, KilledSaverNeverLeavesABrokenDocument) {
  ASSERT_TRUE(save_state(document(0)).ok());
  std::mt19937 rng(20240611);
  int kills = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  for (int round = 0; round < 200 && std::chrono::steady_clock::now() < deadline; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child must never return into the test framework: it only saves until killed.
      try {
        for (int i = 1 + round * 100000;; ++i) (void)save_state(document(i));
      } catch (...) {
      }
      ::_exit(1);
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ++kills;
    std::string text = test::read_file(state());
    ASSERT_FALSE(text.empty()) << "round " << round;
    ASSERT_TRUE(is_one_of_the_documents(text))
        << "round " << round << ": " << text.substr(0, 40) << "... (" << text.size() << " bytes)";
  }
  EXPECT_GE(kills, 50);
  auto loaded = load_state();
  ASSERT_TRUE(loaded.ok());
  EXPECT_TRUE(is_one_of_the_documents(**loaded));
}

TEST(Base64Test, Strict) {
  struct Case {
    const char* in;
    std::optional<std::string> out;  // nullopt: rejected
  };
  const Case cases[] = {
      {"", ""},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm9v", "foo"},
      {"Zm9vYg==", "foob"},
      {"Zm9vYmE=", "fooba"},
      {"Zm9vYmFy", "foobar"},
      {"+/+/", "\xFB\xFF\xBF"},
      {"AAAA", std::string(3, '\0')},
      {"Zm9v*mFy", std::nullopt},  // bad character
      {"Zm9-YmFy", std::nullopt},  // URL-safe alphabet is not this one
      {"Zg", std::nullopt},        // missing padding
      {"Zm8", std::nullopt},
      {"Zg=", std::nullopt},
      {"Zm9vYg==\n", std::nullopt},    // trailing garbage
      {"Zm9vYg==Zg==", std::nullopt},  // padding inside
      {"Zm9v====", std::nullopt},
      {"Zh==", std::nullopt},  // non-zero bits after the last byte
      {"Zm9=", std::nullopt},
      {"Z===", std::nullopt},
      {"=Zg=", std::nullopt},
      {"Zm 9v", std::nullopt},
      {"data:image/png;base64,Zg==", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = decode_base64(c.in);
    EXPECT_EQ(r.ok(), c.out.has_value()) << c.in;
    if (r.ok() && c.out) {
      EXPECT_EQ(*r, *c.out) << c.in;
    }
    if (!r.ok()) {
      EXPECT_THAT(r.error().message, HasSubstr("Base64")) << c.in;
    }
  }
}

TEST_F(PersistTest, Thumbnails) {
  auto a = save_thumb("\\videos\\a.mp4|1000", "/9j/4A==");
  auto again = save_thumb("\\videos\\a.mp4|1000", "/9j/4AA=");
  ASSERT_TRUE(a.ok()) << a.error().message;
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*a, *again);
  EXPECT_EQ(*a, thumbs() + "/" + text::fnv1a_text_id("\\videos\\a.mp4|1000") + ".jpg");
  EXPECT_EQ(test::read_file(*a),
            std::string("\xFF\xD8\xFF\xE0\x00", 5));  // the second one overwrote
  EXPECT_THAT(names_in(thumbs()), ::testing::SizeIs(1));
  // Keys that differ only in letter case belong to two files and get two thumbnails.
  auto upper = save_thumb("\\Videos\\A.mp4|1000", "AA==");
  ASSERT_TRUE(upper.ok());
  EXPECT_NE(*upper, *a);
  EXPECT_EQ(test::read_file(*a), std::string("\xFF\xD8\xFF\xE0\x00", 5));
  EXPECT_NE(*save_thumb("\xCE\xA3.mp4|1", "AA=="), *save_thumb("\xCF\x83.mp4|1", "AA=="));
}

TEST_F(PersistTest, InvalidPayloadWritesNothing) {
  for (const char* payload : {"/9j/4A*=", "/9j/4A", "/9j/4A==xx", "/9j/4A== "}) {
    auto r = save_thumb("k|1", payload);
    EXPECT_FALSE(r.ok()) << payload;
    auto s = save_screenshot(payload, "shot.png");
    EXPECT_FALSE(s.ok()) << payload;
  }
  EXPECT_TRUE(fs::is_directory(thumbs()));
  EXPECT_THAT(names_in(thumbs()), IsEmpty());
  EXPECT_THAT(names_in(home.pictures() + "/Orvena"), IsEmpty());
}

TEST_F(PersistTest, Screenshots) {
  auto r = save_screenshot("iVBORw==", "a:b?.png");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(*r, home.pictures() + "/Orvena/a_b_.png");
  EXPECT_EQ(test::read_file(*r), "\x89PNG");
  auto all = save_screenshot("AA==", "1\\2/3:4*5?6\"7<8>9|.png");
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(*all, home.pictures() + "/Orvena/1_2_3_4_5_6_7_8_9_.png");
  // The same name again overwrites, and no temporary file is left behind.
  ASSERT_TRUE(save_screenshot("AQ==", "a:b?.png").ok());
  EXPECT_EQ(test::read_file(*r), std::string("\x01"));
  EXPECT_THAT(names_in(home.pictures() + "/Orvena"),
              ::testing::ElementsAre("1_2_3_4_5_6_7_8_9_.png", "a_b_.png"));
  // Names that are no file names, and a name taken by a folder.
  for (const char* name : {"", ".", ".."}) EXPECT_FALSE(save_screenshot("AA==", name).ok()) << name;
  EXPECT_FALSE(save_screenshot("AA==", std::string("a\0b.png", 7)).ok());
  test::make_dirs(home.pictures() + "/Orvena/taken.png");
  EXPECT_FALSE(save_screenshot("AA==", "taken.png").ok());
  EXPECT_THAT(names_in(home.pictures() + "/Orvena"), ::testing::SizeIs(3));
}

TEST_F(PersistTest, ScreenshotFolderResolvedOnEachCall) {
  home.write_user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  auto r = save_screenshot("AA==", "x.png");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, home.home + "/Bilder/Orvena/x.png");
  // The answer names the file in the page's path form, here with 0xE9 as U+10FFE9.
  home.write_user_dirs("XDG_PICTURES_DIR=\"$HOME/Bilder-\xE9\"\n");
  auto latin1 = save_screenshot("AA==", "x.png");
  ASSERT_TRUE(latin1.ok());
  EXPECT_EQ(*latin1, home.home + "/Bilder-\xF4\x8F\xBF\xA9/Orvena/x.png");
  EXPECT_EQ(test::read_file(home.home + "/Bilder-\xE9/Orvena/x.png"), std::string(1, '\0'));
  home.write_user_dirs("XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
  auto none = save_screenshot("AA==", "x.png");
  ASSERT_FALSE(none.ok());
  EXPECT_THAT(none.error().message, HasSubstr("Pictures"));
}

}  // namespace
}  // namespace orvena::files
