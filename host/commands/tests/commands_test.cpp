#include "commands/commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "media/media_server.h"
#include "test_support.h"
#include "window_state/window_state.h"

using namespace orvena;
using namespace orvena::commands;

namespace {

struct Outcome {
  bool handled = false;
  int answers = 0;
  bool ok = false;
  std::string text;
};

Outcome call(HostState& s, const std::string& name, const Json& args) {
  Outcome o;
  o.handled = handle(
      s, name, args,
      [&](Result<std::string> r) {
        ++o.answers;
        o.ok = r.ok();
        o.text = r ? *r : r.error().message;
      },
      [](RunsOn, std::function<void()> f) { f(); });
  return o;
}

}  // namespace

TEST(Commands, TableHoldsTheTwentyThreeNames) {
  std::set<std::string_view> names;
  for (const auto& c : command_table()) {
    names.insert(c.name);
    EXPECT_GE(c.name.size(), 6u);
    EXPECT_LE(c.name.size(), 22u);
  }
  EXPECT_EQ(names.size(), 23u);
}

// A folder on a share that has gone away, or a busy disk, can hold any call that touches the
// file system for minutes: none of them may run on the window's thread. Each is handed to the
// workers and answers from there; saves and loads go to the one ordered worker.
TEST(Commands, FileWorkNeverRunsOnTheWindowsThread) {
  std::atomic<bool> ready{false};
  HostState s{&ready, nullptr, nullptr, [] {}};
  const std::pair<const char*, Json> calls[] = {
      {"scan_videos", {{"paths", Json::array({"/"})}, {"recursive", false}}},
      {"list_siblings", {{"path", "/a.mp4"}}},
      {"find_subtitles", {{"path", "/a.mp4"}}},
      {"read_subtitle", {{"path", "/a.srt"}, {"fallback", "utf-8"}}},
      {"load_state", Json::object()},
      {"save_state", {{"data", "{}"}}},
      {"find_removed", {{"paths", Json::array({"/a.mp4"})}}},
      {"save_screenshot", {{"base64Png", ""}, {"fileName", "a.png"}}},
      {"save_thumb", {{"key", "k"}, {"base64Jpeg", ""}}},
      {"open_with_default", {{"path", "/a.mp4"}}},
      {"is_dir", {{"path", "/"}}},
      {"get_launch_args", Json::object()},
      {"register_media", {{"path", "/a.mp4"}}},
      {"media_facts", {{"path", "/a.mp4"}}},
      {"read_embedded_subtitle", {{"path", "/a.mkv"}, {"index", 2}}},
      {"make_thumbnail", {{"path", "/a.mp4"}, {"key", "\\a.mp4|1"}}},
      {"repair_media", {{"path", "/a.webm"}}},
      {"subtitle_fonts", {{"path", "/a.mkv"}, {"families", Json::array({"Arial"})}}},
  };
  for (const auto& [name, args] : calls) {
    std::vector<std::pair<RunsOn, std::function<void()>>> spawned;
    int answers = 0;
    ASSERT_TRUE(handle(
        s, name, args, [&](Result<std::string>) { ++answers; },
        [&](RunsOn on, std::function<void()> task) { spawned.emplace_back(on, std::move(task)); }))
        << name;
    ASSERT_EQ(spawned.size(), 1u) << name;
    EXPECT_EQ(answers, 0) << name << " answered on the calling thread";
    const bool ordered = std::string_view(name).ends_with("_state");
    EXPECT_EQ(spawned[0].first, ordered ? RunsOn::WorkerQueue : RunsOn::WorkerPool) << name;
  }
}

TEST(Commands, DispatchAndArgumentErrors) {
  std::atomic<bool> ready{false};
  window_state::WinTracker tracker;
  HostState s{&ready, &tracker, nullptr, [] {}};
  struct Case {
    const char* name;
    Json args;
    bool handled;
    bool ok;
    const char* text;  // result JSON, or a fragment every rejection must contain
  } cases[] = {
      {"no_such_command", Json::object(), false, false, ""},
      {"App_ready", Json::object(), false, false, ""},
      {"app_ready ", Json::object(), false, false, ""},
      {"set_window_tracking", {{"enabled", "true"}}, true, false, "set_window_tracking"},
      {"set_window_tracking", Json::object(), true, false, "enabled"},
      {"is_dir", {{"path", 5}}, true, false, "path"},
      {"scan_videos", {{"paths", {"a", 1}}, {"recursive", true}}, true, false, "paths"},
      {"scan_videos", {{"paths", Json::array()}}, true, false, "recursive"},
      {"read_subtitle", {{"path", "x"}}, true, false, "fallback"},
      {"is_dir", {{"path", ""}}, true, true, "false"},
      {"is_dir", {{"path", "/no/such/folder"}}, true, true, "false"},
      {"is_dir", {{"path", "/"}}, true, true, "true"},
      {"set_window_tracking", {{"enabled", false}}, true, true, "null"},
      {"app_ready", Json::object(), true, true, "null"},
      {"register_media", {{"path", "/"}}, true, true, "null"},  // no server state
  };
  for (const auto& c : cases) {
    Outcome o = call(s, c.name, c.args);
    EXPECT_EQ(o.handled, c.handled) << c.name << " " << c.args.dump();
    if (!c.handled) {
      EXPECT_EQ(o.answers, 0);
      continue;
    }
    EXPECT_EQ(o.answers, 1) << c.name;
    EXPECT_EQ(o.ok, c.ok) << c.name << " " << o.text;
    if (c.ok) {
      EXPECT_EQ(o.text, c.text) << c.name;
    } else {
      EXPECT_NE(o.text.find(c.text), std::string::npos) << o.text;
      EXPECT_NE(o.text.find(c.name), std::string::npos) << o.text;
    }
  }
  EXPECT_FALSE(tracker.enabled.load());
}

TEST(Commands, IsDirFollowsLinksAndRejectsFiles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("orvena-isdir-" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "file.mp4") << "x";
  fs::create_directory_symlink(dir / "sub", dir / "link");
  EXPECT_TRUE(is_dir((dir / "sub").string()));
  EXPECT_TRUE(is_dir((dir / "link").string()));
  EXPECT_FALSE(is_dir((dir / "file.mp4").string()));
  // Text from the page may hold a NUL; the folder in front of it is not what was asked about.
  EXPECT_FALSE(is_dir((dir / "sub").string() + std::string("\0junk", 5)));
  EXPECT_FALSE(is_dir(dir.string() + std::string("/sub\0", 5)));
  fs::remove_all(dir);
}

TEST(Commands, AppReadyShowsTheWindowOnce) {
  std::atomic<bool> ready{false};
  int shown = 0;
  HostState s{&ready, nullptr, nullptr, [&] { ++shown; }};
  for (int i = 0; i < 3; ++i) call(s, "app_ready", Json::object());
  EXPECT_EQ(shown, 1);
}

// Every handler reads the keys its table entry declares: a call built from the schema alone
// never fails for a missing key or a wrong type. The texts hold a NUL byte, which names no
// file, so nothing reaches the desktop; writes land in a private home.
TEST(Commands, HandlersReadWhatTheTableDeclares) {
  test::TestHome home;
  std::atomic<bool> ready{false};
  window_state::WinTracker tracker;
  HostState s{&ready, &tracker, nullptr, [] {}};
  for (const auto& cmd : command_table()) {
    Json args = Json::object();
    for (const auto& a : cmd.args) {
      switch (a.type) {
        case ArgType::String:
        case ArgType::Path:
          args[std::string(a.key)] = std::string("\0", 1);
          break;
        case ArgType::Boolean:
          args[std::string(a.key)] = false;
          break;
        case ArgType::Number:
          args[std::string(a.key)] = 0;
          break;
        case ArgType::StringArray:
        case ArgType::PathArray:
        case ArgType::Array:
          args[std::string(a.key)] = Json::array();
          break;
        case ArgType::Object:
          args[std::string(a.key)] = Json::object();
          break;
      }
    }
    Outcome o = call(s, std::string(cmd.name), args);
    EXPECT_EQ(o.answers, 1) << cmd.name;
    EXPECT_EQ(o.text.find("json.exception"), std::string::npos) << cmd.name << ": " << o.text;
  }
}

// Paths travel in the page's form (0xE9 as U+10FFE9): every command that takes one reaches the
// file the page was given, and paths it answers with come back in that form.
TEST(Commands, PathsInThePageFormNameTheirFiles) {
  test::TempDir tmp;
  const std::string esc = "\xF4\x8F\xBF\xA9";
  test::make_dirs(tmp / "caf\xE9");
  test::write_file(tmp / "caf\xE9/caf\xE9.mp4", "x");
  test::write_file(tmp / "caf\xE9/caf\xE9.srt", "1\n00:00:01,000 --> 00:00:02,000\nhi\n");
  const std::string folder = tmp / "caf" + esc, video = folder + "/caf" + esc + ".mp4",
                    subtitle = folder + "/caf" + esc + ".srt", gone = folder + "/gone" + esc;
  auto media = media::MediaServer::start();
  ASSERT_NE(media, nullptr);
  std::atomic<bool> ready{false};
  HostState s{&ready, nullptr, media.get(), [] {}};
  struct Case {
    const char* name;
    Json args;
    std::string answer;  // the whole answer, or a part of it after `*`
  } cases[] = {
      {"is_dir", {{"path", folder}}, "true"},
      {"scan_videos", {{"paths", {folder}}, {"recursive", true}}, "*\"path\":\"" + video + "\""},
      {"list_siblings", {{"path", video}}, "*\"path\":\"" + video + "\""},
      {"find_subtitles", {{"path", video}}, "*\"path\":\"" + subtitle + "\""},
      {"read_subtitle", {{"path", subtitle}, {"fallback", ""}}, "*hi"},
      // Answered with the page's own text, so it finds its entry again.
      {"find_removed", {{"paths", {video, gone, folder}}}, "[\"" + gone + "\"]"},
      {"register_media", {{"path", video}}, "*\"http://127.0.0.1:"},
  };
  for (const auto& c : cases) {
    Outcome o = call(s, c.name, c.args);
    EXPECT_TRUE(o.ok) << c.name << ": " << o.text;
    if (c.answer[0] == '*') {
      EXPECT_NE(o.text.find(c.answer.substr(1)), std::string::npos) << c.name << ": " << o.text;
    } else {
      EXPECT_EQ(o.text, c.answer) << c.name;
    }
  }
}
