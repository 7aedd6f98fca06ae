/*
 * Drives the saving and restoring of a window's placement against a fake window and real files in
 * a throwaway data folder. Restoring reads window.json into a WinTracker and turns it into calls
 * on the window; recording goes the other way, from the window's answers into the tracker's last
 * record. A record made on close is written at once, while any other sets the tracker's dirty flag
 * and waits for a PlacementFlusher. The pure parts, parsing, formatting and the size and monitor
 * checks, are covered by tables, and the last tests cover unusable files and the race between a
 * close and the flusher.
 */
#include "window_state/window_state.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

using namespace orvena;
using namespace orvena::window_state;
namespace fs = std::filesystem;

namespace {

// The window seen through the shell interface: answers from fields, records actions.
struct FakeWindow : shell::Window {
  // The defaults describe a plain window on one monitor, so a test sets just the fields it is
  // about. An answer of nullopt stands for a query that failed, which is not the same as false.
  std::optional<bool> fullscreen = false, minimized = false, maximized = false;
  std::optional<shell::Size> size = shell::Size{1280, 780};
  std::optional<shell::Point> pos = shell::Point{100, 50};
  // Name, left, top, width, height and scale. The 1920x1080 area is what the expected centred
  // positions are worked out from.
  std::optional<std::vector<shell::Monitor>> mons =
      std::vector<shell::Monitor>{{"A", 0, 0, 1920, 1080, 1.0}};
  bool places = true;  // false: a Wayland compositor places the window
  std::vector<std::string> calls;

  // Actions are logged and change no field: after maximize() the fake still answers is_maximized()
  // from `maximized`. A test that needs the new state has to set it itself.
  void show() override { calls.push_back("show"); }
  void hide() override { calls.push_back("hide"); }
  void minimize() override { calls.push_back("minimize"); }
  void unminimize() override { calls.push_back("unminimize"); }
  void focus() override { calls.push_back("focus"); }
  void maximize() override { calls.push_back("maximize"); }
  void unmaximize() override { calls.push_back("unmaximize"); }
  void center() override { calls.push_back("center"); }
  void set_client_size(shell::Size s) override {
    calls.push_back("size " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  void set_outer_position(shell::Point p) override {
    calls.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  std::optional<bool> is_fullscreen() override { return fullscreen; }
  std::optional<bool> is_minimized() override { return minimized; }
  std::optional<bool> is_maximized() override { return maximized; }
  std::optional<shell::Size> client_size() override { return size; }
  std::optional<shell::Point> outer_position() override { return pos; }
  std::optional<std::vector<shell::Monitor>> monitors() override { return mons; }
  bool places_itself() override { return places; }
};

// Flattens the log so that one string comparison checks the calls, their arguments and their
// order, as in "size 1000x700; move 10,20". No calls give an empty string.
std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : "; ") + s;
  return out;
}

// Keeps a missing file (nullopt) apart from an empty one (""), so a test can expect that nothing
// was written.
std::optional<std::string> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every test gets its own HOME and XDG_DATA_HOME; nothing reaches the user's files.
class DataHome : public ::testing::Test {
 protected:
  // The variables must be set before the code under test looks for its data folder, or it would
  // work on the real one.
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so this has to be a writable array, and root_ is
    // taken from it afterwards.
    char tmpl[] = "/tmp/orvena-winstate-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    // The path is worked out here but the folder is not created. Tests that expect a written file
    // without calling put() first thereby also check that the writer creates its own folder.
    dir_ = root_ / "data" / platform::kAppIdentifier;
  }
  void TearDown() override {
    // The error_code overloads keep a cleanup problem from throwing out of the teardown. Access is
    // given back first because remove_all cannot empty a folder it may not write to.
    std::error_code ec;
    fs::permissions(root_ / "data", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  // Creates the folder on demand and replaces what an earlier case left in the file.
  void put(const char* name, const std::string& text) {
    fs::create_directories(dir_);
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::optional<std::string> get(const char* name) { return slurp(dir_ / name); }
  fs::path root_, dir_;
};

}  // namespace

// Objects may list their keys in any order and carry extra ones; the array form is positional and
// needs exactly five elements. Numbers must be integers within range, unsigned 32-bit for the size
// and signed 32-bit for the position, so 1280.0 and 4294967296 are both refused.
TEST(WinStateFormat, ParseTable) {
  struct Case {
    const char* json;
    // A nullopt means the whole text is refused: one bad field never yields a partly filled state.
    // Even a stray byte in an unrelated key counts. A width of 299 does parse, because the minimum
    // size is a separate check.
    std::optional<WinState> want;
  } cases[] = {
      {R"({"width":1280,"height":780,"x":-5,"y":10,"maximized":true})",
       WinState{1280, 780, -5, 10, true}},
      {R"({"maximized":false,"y":2,"x":1,"height":600,"width":800,"extra":[1,{"a":2}]})",
       WinState{800, 600, 1, 2, false}},
      {R"([1024,700,-1920,0,false])", WinState{1024, 700, -1920, 0, false}},
      {R"({"width":299,"height":780,"x":0,"y":0,"maximized":true})",
       WinState{299, 780, 0, 0, true}},
      {R"({"width":4294967295,"height":0,"x":-2147483648,"y":2147483647,"maximized":false})",
       WinState{4294967295u, 0, INT32_MIN, INT32_MAX, false}},
      {R"({"width":1280,"height":780,"x":0,"y":0})", std::nullopt},  // key missing
      {R"({"width":1280.0,"height":780,"x":0,"y":0,"maximized":false})", std::nullopt},
      {R"({"width":-1,"height":780,"x":0,"y":0,"maximized":false})", std::nullopt},
      {R"({"width":4294967296,"height":780,"x":0,"y":0,"maximized":false})", std::nullopt},
      {R"({"width":1280,"height":780,"x":-2147483649,"y":0,"maximized":false})", std::nullopt},
      {R"({"width":1280,"height":780,"x":0,"y":0,"maximized":"true"})", std::nullopt},
      {R"({"width":"1280","height":780,"x":0,"y":0,"maximized":false})", std::nullopt},
      {R"([1024,700,0,0])", std::nullopt},
      {R"([1024,700,0,0,false,1])", std::nullopt},
      {R"({"width":1280,"height":780,"x":0,"y":0,"maximized":false)", std::nullopt},  // truncated
      {"", std::nullopt},
      {"null", std::nullopt},
      {"{\"width\":1280,\"height\":780,\"x\":0,\"y\":0,\"maximized\":false,\"n\":\"\xff\"}",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(parse_win_state(c.json), c.want);
  }
}

TEST(WinStateFormat, WrittenCompactInKeyOrder) {
  EXPECT_EQ(win_state_json({1280, 780, -5, 10, true}),
            R"({"width":1280,"height":780,"x":-5,"y":10,"maximized":true})");
  // The largest and smallest values of each field have to survive writing and reading back, which
  // a signed or narrower conversion of the width on the way would break.
  WinState extreme{4294967295u, 0, INT32_MIN, INT32_MAX, false};
  EXPECT_EQ(parse_win_state(win_state_json(extreme)), extreme);
}

// The limits are 300 and 200, both inclusive, and either one failing is enough. The maximised flag
// does not excuse a small size.
TEST(WinStateFormat, RestorableSize) {
  EXPECT_TRUE(restorable_size({300, 200, 0, 0, false}));
  EXPECT_FALSE(restorable_size({299, 780, 0, 0, true}));
  EXPECT_FALSE(restorable_size({1280, 199, 0, 0, false}));
}

// Text that does not parse, lacks the mode or has it in another type falls back to "remember"
// instead of reporting an error. The array form must have exactly one element. An unknown mode is
// kept as it is, not normalised on reading.
TEST(PrefsFormat, ParseTable) {
  struct Case {
    const char* json;
    const char* want;
  } cases[] = {
      {R"({"start_mode":"maximized"})", "maximized"},
      {R"({"start_mode":"remember","other":1})", "remember"},
      {R"(["maximized"])", "maximized"},
      {R"({"start_mode":"fullscreen"})", "fullscreen"},  // kept, behaves as "remember"
      {R"({})", "remember"},
      {R"({"start_mode":1})", "remember"},
      {R"([])", "remember"},
      {R"(["maximized","x"])", "remember"},
      {R"({"start_mode":"maximized")", "remember"},
      {"", "remember"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(parse_prefs(c.json).start_mode, c.want);
  }
  EXPECT_EQ(prefs_json(Prefs{"maximized"}), R"({"start_mode":"maximized"})");
}

// Sideways, 100 visible pixels are too few and 120 are enough: x = 1820 leaves 1920 - 1820 = 100,
// and x = -1160 leaves 1280 - 1160 = 120. The top edge may lie at most 20 above the monitor and
// must stay at least 80 above its bottom, so 1000 is the last accepted y on a height of 1080.
TEST(MonitorAcceptance, Table) {
  const shell::Monitor primary{"P", 0, 0, 1920, 1080, 1.0};
  // Covers x from -1920 to 0 and y from -200 to 880, so y = -150 is inside it although it would be
  // too high for the primary.
  const shell::Monitor left{"L", -1920, -200, 1920, 1080, 1.5};
  struct Case {
    const char* what;
    WinState s;
    shell::Monitor m;
    bool accepted;
  } cases[] = {
      {"fully inside", {1280, 780, 100, 50, false}, primary, true},
      {"100 visible at the right", {1280, 780, 1820, 50, false}, primary, false},
      {"120 visible at the right", {1280, 780, 1800, 50, false}, primary, true},
      {"100 visible at the left", {1280, 780, -1180, 50, false}, primary, false},
      {"120 visible at the left", {1280, 780, -1160, 50, false}, primary, true},
      {"top edge 30 above", {1280, 780, 100, -30, false}, primary, false},
      {"top edge 21 above", {1280, 780, 100, -21, false}, primary, false},
      {"top edge 20 above", {1280, 780, 100, -20, false}, primary, true},
      {"top edge 80 above the bottom", {1280, 780, 100, 1000, false}, primary, true},
      {"top edge 79 above the bottom", {1280, 780, 100, 1001, false}, primary, false},
      {"monitor left of the primary, negative coordinates",
       {1280, 780, -1500, -150, false},
       left,
       true},
      {"on the primary, not on the left monitor", {1280, 780, 100, 50, false}, left, false},
      {"position near the end of the range does not wrap",
       {1280, 780, INT32_MAX - 500, 50, false},
       primary,
       false},
      {"huge width does not wrap", {4294967295u, 780, 100, 50, false}, primary, true},
  };
  // The last two cases need sums wider than 32 bits: INT32_MAX - 500 + 1280 overflows an int, and
  // 100 + 4294967295 wraps to 99 in unsigned arithmetic, which would put the right edge left of x.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(position_accepted(c.s, c.m), c.accepted);
  }
}

using RestoreTest = DataHome;

// The size comes first, then the position, then maximising, so the normal bounds are in place
// underneath the maximised state. A position that no listed monitor accepts is replaced by
// centring, but with no monitor information at all it is used as recorded.
TEST_F(RestoreTest, Table) {
  using Mons = std::optional<std::vector<shell::Monitor>>;
  const std::vector<shell::Monitor> one{{"A", 0, 0, 1920, 1080, 1.0}};
  // B spans x from 1920 to 4480, so a window at x = 2500 fits there and is out of reach when A is
  // the sole monitor.
  const std::vector<shell::Monitor> two{{"A", 0, 0, 1920, 1080, 1.0},
                                        {"B", 1920, 0, 2560, 1440, 1.0}};
  struct Case {
    const char* what;
    std::optional<std::string> file;  // nullopt: no window.json
    Mons mons;
    const char* calls;
    // The record as read from the file, not as applied: after centring it still holds the old
    // position. A file that is refused leaves no record behind.
    std::optional<WinState> last;
  } cases[] = {
      {"first start", std::nullopt, one, "", std::nullopt},
      {"broken file", "{\"width\":12", one, "", std::nullopt},
      {"width 299 ignored whole", R"({"width":299,"height":780,"x":10,"y":10,"maximized":true})",
       one, "", std::nullopt},
      {"height 199 ignored whole", R"({"width":800,"height":199,"x":10,"y":10,"maximized":false})",
       one, "", std::nullopt},
      {"accepted", R"({"width":1000,"height":700,"x":10,"y":20,"maximized":false})", one,
       "size 1000x700; move 10,20", WinState{1000, 700, 10, 20, false}},
      {"accepted then maximised", R"([1000,700,10,20,true])", one,
       "size 1000x700; move 10,20; maximize", WinState{1000, 700, 10, 20, true}},
      {"second monitor accepts", R"([1000,700,2500,100,false])", two,
       "size 1000x700; move 2500,100", WinState{1000, 700, 2500, 100, false}},
      {"monitor no longer attached", R"([1000,700,2500,100,true])", one,
       "size 1000x700; center; maximize", WinState{1000, 700, 2500, 100, true}},
      {"only 100 visible", R"([1000,700,1820,100,false])", one, "size 1000x700; center",
       WinState{1000, 700, 1820, 100, false}},
      {"monitor query failed", R"([1000,700,5000,5000,false])", std::nullopt,
       "size 1000x700; move 5000,5000", WinState{1000, 700, 5000, 5000, false}},
      {"no monitors listed", R"([1000,700,5000,5000,false])", std::vector<shell::Monitor>{},
       "size 1000x700; move 5000,5000", WinState{1000, 700, 5000, 5000, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // All cases share one data folder, so the previous file must go or a "first start" would find
    // it.
    fs::remove(dir_ / "window.json", ec);
    if (c.file) put("window.json", *c.file);
    WinTracker t;
    FakeWindow w;
    w.mons = c.mons;
    restore_window_state(t, w);
    EXPECT_EQ(joined(w.calls), c.calls);
    EXPECT_EQ(t.last(), c.last);
    // Restoring is not a change, so it must leave nothing for the flusher to write.
    EXPECT_FALSE(t.dirty);
  }
}

using StartModeTest = DataHome;

// The comparison is exact, so a capital letter or a trailing space stores "remember". This is
// stricter than reading, which keeps an unknown mode found in the file.
TEST_F(StartModeTest, SetStartModeStoresOnlyExactMaximized) {
  for (auto [mode, stored] : {std::pair{"maximized", "maximized"},
                              {"Maximized", "remember"},
                              {"remember", "remember"},
                              {"", "remember"},
                              {"maximized ", "remember"}}) {
    SCOPED_TRACE(mode);
    set_start_mode(mode);
    // Nothing was put in the folder beforehand, so the first round also shows that the setter
    // creates it.
    EXPECT_EQ(get("prefs.json"), std::string(R"({"start_mode":")") + stored + "\"}");
  }
}

// The stored placement is not maximised, so a "maximize" in the log can come from the start mode
// alone.
TEST_F(StartModeTest, AppliedOverARestoredNormalPlacement) {
  struct Case {
    std::optional<std::string> prefs;
    bool maximizes;
  } cases[] = {
      {std::nullopt, false},
      {R"({"start_mode":"maximized"})", true},
      {R"(["maximized"])", true},
      {R"({"start_mode":"remember"})", false},
      {R"({"start_mode":"Maximized"})", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefs.value_or("(none)"));
    std::error_code ec;
    fs::remove(dir_ / "prefs.json", ec);
    if (c.prefs) put("prefs.json", *c.prefs);
    put("window.json", R"({"width":1000,"height":700,"x":10,"y":20,"maximized":false})");
    WinTracker t;
    FakeWindow w;
    restore_window_state(t, w);
    // Runs after the restore, which leaves the restored size and position as the bounds to return
    // to.
    apply_start_mode(w);
    EXPECT_EQ(joined(w.calls),
              std::string("size 1000x700; move 10,20") + (c.maximizes ? "; maximize" : ""));
  }
}

using RecordTest = DataHome;

TEST_F(RecordTest, Rules) {
  const WinState normal{1000, 700, 10, 20, false};
  struct Case {
    const char* what;
    // Seeds the tracker's last record; nullopt leaves it empty, as on a first start.
    std::optional<WinState> before;
    bool enabled;
    bool closing;
    // A plain function pointer is enough because the lambdas capture nothing. Each one turns the
    // default fake into the situation named by `what`.
    void (*setup)(FakeWindow&);
    // While maximised, just the flag changes: 1000x700 at 10,20 stays although the fake reports
    // 1280x780 at 100,50. With an empty or zero-width record there are no normal bounds to keep,
    // so nothing is recorded.
    std::optional<WinState> after;
    // Expected after the call. It is false after a successful close as well, since that write has
    // already happened.
    bool dirty;
    std::optional<std::string> file;
  } cases[] = {
      {"move recorded", std::nullopt, true, false, [](FakeWindow&) {},
       WinState{1280, 780, 100, 50, false}, true, std::nullopt},
      {"maximised with an empty record", std::nullopt, true, false,
       [](FakeWindow& w) { w.maximized = true; }, std::nullopt, false, std::nullopt},
      {"maximised with a zero-width record", WinState{0, 0, 0, 0, false}, true, false,
       [](FakeWindow& w) { w.maximized = true; }, WinState{0, 0, 0, 0, false}, false, std::nullopt},
      {"maximised keeps the normal placement", normal, true, false,
       [](FakeWindow& w) { w.maximized = true; }, WinState{1000, 700, 10, 20, true}, true,
       std::nullopt},
      {"minimised", normal, true, false, [](FakeWindow& w) { w.minimized = true; }, normal, false,
       std::nullopt},
      {"minimised on close", normal, true, true, [](FakeWindow& w) { w.minimized = true; }, normal,
       false, std::nullopt},
      {"fullscreen", normal, true, false, [](FakeWindow& w) { w.fullscreen = true; }, normal, false,
       std::nullopt},
      {"failed state queries count as no", normal, true, false,
       [](FakeWindow& w) { w.fullscreen = w.minimized = w.maximized = std::nullopt; },
       WinState{1280, 780, 100, 50, false}, true, std::nullopt},
      {"size query failed", normal, true, false, [](FakeWindow& w) { w.size = std::nullopt; },
       normal, false, std::nullopt},
      {"position query failed", normal, true, false, [](FakeWindow& w) { w.pos = std::nullopt; },
       normal, false, std::nullopt},
      {"x below -29999", normal, true, false,
       [](FakeWindow& w) {
         // One coordinate out of range drops the whole reading, including the valid y and the
         // size.
         w.pos = shell::Point{-32000, 5};
       },
       normal, false, std::nullopt},
      {"y below -29999", normal, true, true,
       [](FakeWindow& w) {
         // One step beyond the limit, and on close: a dropped reading writes no file even then.
         w.pos = shell::Point{5, -30000};
       },
       normal, false, std::nullopt},
      {"-29999 is recorded", normal, true, false,
       [](FakeWindow& w) {
         // The limit itself is still recorded, on both axes.
         w.pos = shell::Point{-29999, -29999};
       },
       WinState{1280, 780, -29999, -29999, false}, true, std::nullopt},
      {"tracking off", normal, false, false, [](FakeWindow&) {}, normal, false, std::nullopt},
      {"tracking off, even on close", normal, false, true, [](FakeWindow&) {}, normal, false,
       std::nullopt},
      {"close writes at once", normal, true, true, [](FakeWindow&) {},
       WinState{1280, 780, 100, 50, false}, false,
       R"({"width":1280,"height":780,"x":100,"y":50,"maximized":false})"},
      {"close while maximised keeps the normal bounds", normal, true, true,
       [](FakeWindow& w) { w.maximized = true; }, WinState{1000, 700, 10, 20, true}, false,
       R"({"width":1000,"height":700,"x":10,"y":20,"maximized":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove(dir_ / "window.json", ec);
    WinTracker t;
    // Seeding must not mark the tracker dirty, or the cases that expect an untouched record would
    // fail on the flag.
    if (c.before) t.set_last(*c.before);
    t.enabled = c.enabled;
    FakeWindow w;
    c.setup(w);
    record_window_state(t, w, c.closing);
    EXPECT_EQ(t.last(), c.after);
    EXPECT_EQ(t.dirty, c.dirty);
    EXPECT_EQ(get("window.json"), c.file);
    // Recording only observes; any call here would mean that it moved or resized the window it was
    // reading.
    EXPECT_TRUE(w.calls.empty());
  }
}

// Where the compositor places the window its position is never known: the size and the
// maximised flag are restored and recorded, the recorded position is kept for a session that
// can use it, and nothing tries to move the window.
TEST_F(RecordTest, CompositorPlacedWindowKeepsSizeAndState) {
  put("window.json", R"([1000,700,2500,100,true])");
  WinTracker t;
  FakeWindow w;
  w.places = false;
  // For a window that places itself, a failed position query drops the whole reading. Here the
  // missing position is expected and must not stop the size from being recorded.
  w.pos = std::nullopt;
  restore_window_state(t, w);
  // With a single monitor ending at x = 1920, a window that places itself would be centred for x =
  // 2500. Here neither a move nor a centring may appear.
  EXPECT_EQ(joined(w.calls), "size 1000x700; maximize");

  w.maximized = true;
  w.size = shell::Size{1920, 1050};
  record_window_state(t, w, false);
  EXPECT_EQ(t.last(), (WinState{1000, 700, 2500, 100, true}));  // maximised: the flag only
  w.maximized = false;
  w.size = shell::Size{1100, 720};
  // The new size is combined with the 2500,100 of the old record. The file was read in array form
  // and comes back in object form.
  record_window_state(t, w, true);
  EXPECT_EQ(get("window.json"),
            R"({"width":1100,"height":720,"x":2500,"y":100,"maximized":false})");

  // A first record is placed where the compositor would put a new window: centred.
  WinTracker fresh;
  // There is no earlier position to keep, so it is computed: (1920 - 1100) / 2 = 410 and (1080 -
  // 720) / 2 = 180.
  record_window_state(fresh, w, false);
  EXPECT_EQ(fresh.last(), (WinState{1100, 720, 410, 180, false}));
  // Without a monitor list there is nothing to centre on, and the position falls back to 0,0.
  w.mons = std::nullopt;
  WinTracker blind;
  record_window_state(blind, w, false);
  EXPECT_EQ(blind.last(), (WinState{1100, 720, 0, 0, false}));
}

// Switching tracking back on records nothing by itself; the next record call takes whatever the
// window reports at that moment. A new tracker starts with tracking on, as the tests that never
// set it rely on.
TEST_F(RecordTest, TrackingCommandGatesRecording) {
  WinTracker t;
  FakeWindow w;
  set_window_tracking(t, false);
  w.size = shell::Size{480, 270};  // the mini player
  record_window_state(t, w, false);
  EXPECT_EQ(t.last(), std::nullopt);
  set_window_tracking(t, true);
  record_window_state(t, w, false);
  EXPECT_EQ(t.last(), (WinState{480, 270, 100, 50, false}));
}

// The window is moved, maximised and closed, then started again. The maximised bounds, 1920x1050
// at 0,0, must not replace the normal ones, or the next start would have no size to return to.
TEST_F(RecordTest, CloseMaximisedAfterMoveThenNextStart) {
  {
    WinTracker t;
    FakeWindow w;
    w.pos = shell::Point{300, 200};
    record_window_state(t, w, false);
    w.maximized = true;
    w.size = shell::Size{1920, 1050};
    w.pos = shell::Point{0, 0};
    record_window_state(t, w, false);
    record_window_state(t, w, true);
  }
  // A new tracker and window share no memory with the first pair, so what they restore must have
  // come through the file.
  WinTracker next;
  FakeWindow w;
  restore_window_state(next, w);
  EXPECT_EQ(joined(w.calls), "size 1280x780; move 300,200; maximize");
}

using FileTest = DataHome;

TEST_F(FileTest, UnusableDataFolderIsSilent) {
  // XDG_DATA_HOME names a file: the data folder cannot be created.
  std::ofstream(root_ / "data") << "x";
  WinTracker t;
  FakeWindow w;
  restore_window_state(t, w);
  apply_start_mode(w);
  record_window_state(t, w, true);
  set_start_mode("maximized");
  EXPECT_EQ(joined(w.calls), "");
  // The failed write does not undo the record, which stays available in memory.
  EXPECT_EQ(t.last(), (WinState{1280, 780, 100, 50, false}));
}

// The bytes go to a temporary sibling first and the failure comes at the replacement, so that
// sibling exists by then and has to be removed again.
TEST_F(FileTest, FailedWriteIsSilentAndLeavesNoTemporaryFile) {
  // window.json is a non-empty folder: it can be neither read nor replaced.
  fs::create_directories(dir_ / "window.json");
  std::ofstream(dir_ / "window.json" / "keep") << "x";
  WinTracker t;
  FakeWindow w;
  restore_window_state(t, w);
  EXPECT_EQ(joined(w.calls), "");
  record_window_state(t, w, true);
  EXPECT_EQ(t.last(), (WinState{1280, 780, 100, 50, false}));
  EXPECT_TRUE(fs::is_regular_file(dir_ / "window.json" / "keep"));
  // The one entry left is the window.json folder itself; a forgotten temporary file would make it
  // two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileTest, FlusherWritesARecordedMove) {
  WinTracker t;
  PlacementFlusher flusher(t, std::chrono::milliseconds(5));
  FakeWindow w;
  // At 1280 wide this window ends at x = -620, off the fake's only monitor. Recording does not
  // check monitors, so it is stored as it is.
  w.pos = shell::Point{-1900, 40};
  record_window_state(t, w, false);
  const std::string want = R"({"width":1280,"height":780,"x":-1900,"y":40,"maximized":false})";
  // Polls for at least 1000 * 5 ms = 5 seconds before giving up, and stops as soon as the file
  // matches, so a slow machine does not fail the test.
  for (int i = 0; i < 1000 && get("window.json") != want; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(get("window.json"), want);
  // The flag has to be cleared before the new file becomes visible, or this check could catch it
  // still set.
  EXPECT_FALSE(t.dirty);
}

// A close-time save and the flusher write at the same moment, many times. Each recorded
// placement i satisfies height == width - 100, x == width - 300, y == 2 * x, so a torn or
// mixed file shows up as a broken invariant; after each close the file must hold exactly
// that close's record.
TEST_F(FileTest, CloseRacingFlusherNeverTearsOrInventsARecord) {
  WinTracker t;
  FakeWindow w;
  const fs::path file = dir_ / "window.json";
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::mutex bad_mu;
  std::vector<std::string> bad;

  // Reads the file without any lock shared with the writers, so it relies entirely on each write
  // replacing the file in one step. An empty or cut-off text fails to parse and is counted as bad.
  std::thread reader([&] {
    while (!stop) {
      auto text = slurp(file);
      if (!text) continue;  // before the first write
      ++reads;
      auto s = parse_win_state(*text);
      const bool ok =
          s && s->height + 100 == s->width && s->x + 300 == int64_t(s->width) && s->y == 2 * s->x;
      if (!ok) {
        std::lock_guard l(bad_mu);
        bad.push_back(*text);
      }
    }
  });
  for (int i = 0; i < 300; ++i) {
    {
      // A fresh flusher each round, joined before the check, so a late (stale) flusher write
      // would land before the file is read.
      PlacementFlusher flusher(t, std::chrono::milliseconds(0));
      // Rounds 3, 10, 17 and so on are maximised. They keep the placement of the round before and
      // change just the flag, so the invariant holds for them too.
      w.maximized = (i % 7 == 3);
      w.size = shell::Size{uint32_t(300 + i), uint32_t(200 + i)};
      w.pos = shell::Point{i, 2 * i};
      // Marks the tracker dirty, which gives the flusher something to write while the close below
      // is on its way.
      record_window_state(t, w, false);
      // Vary where the close falls against the flusher's pass.
      std::atomic<int> sink{0};
      // The delay grows with i from nothing to 63 * 16 = 1008 steps and starts over at i = 64,
      // which shifts the close across the flusher's work.
      for (int spin = 0; spin < (i % 64) * 16; ++spin) sink.store(spin, std::memory_order_relaxed);
      // One step further along the same invariant: round 0 records 300x200 at 0,0 and then closes
      // with 301x201 at 1,2. In the rounds that are not maximised, a stale flusher write is
      // therefore told apart from the close.
      w.size = shell::Size{uint32_t(301 + i), uint32_t(201 + i)};
      w.pos = shell::Point{i + 1, 2 * (i + 1)};
      record_window_state(t, w, /*closing=*/true);
    }
    ASSERT_EQ(get("window.json"), win_state_json(*t.last())) << "iteration " << i;
  }
  stop = true;
  // The join must come before `bad` is examined, since the reader may still be adding to it.
  reader.join();
  // The message is built only when the check fails, so front() is not reached on an empty vector.
  EXPECT_TRUE(bad.empty()) << bad.size() << " bad reads, first: " << bad.front();
  // Guards against an empty success: a reader that never got hold of a file would have found no
  // bad text either.
  EXPECT_GT(reads.load(), 0);
  // No temporary files are left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}
