#include "window_state/window_state.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace orvena::window_state {
namespace {

using Json = nlohmann::json;

constexpr uint32_t kMinWidth = 300;
constexpr uint32_t kMinHeight = 200;
constexpr int64_t kMinOverlap = 120;
constexpr int64_t kAboveTopAllowance = 20;
constexpr int64_t kBelowBottomReserve = 80;
// Positions the window system reports for hidden or minimised windows lie far off-screen.
constexpr int32_t kOffscreenLimit = -29999;

// Serialises every write of window.json in this process. Separate from the record's lock so
// that recording never waits for the disk.
std::mutex& window_file_mutex() {
  static std::mutex mu;
  return mu;
}
std::mutex& prefs_file_mutex() {
  static std::mutex mu;
  return mu;
}

// A window of `size` centred on the first monitor; the corner when no monitor is known.
shell::Point centred(shell::Size size, const std::optional<std::vector<shell::Monitor>>& monitors) {
  if (!monitors || monitors->empty()) return {};
  const auto& m = monitors->front();
  auto axis = [](int32_t origin, uint32_t room, uint32_t length) {
    return static_cast<int32_t>(origin + (static_cast<int64_t>(room) - length) / 2);
  };
  return {axis(m.x, m.width, size.width), axis(m.y, m.height, size.height)};
}

std::optional<std::filesystem::path> data_file(const char* name) {
  auto dir = platform::data_folder();
  if (!dir) return std::nullopt;
  return *dir / name;
}

Json parse_json(std::string_view text) {
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

template <class T>
std::optional<T> as_integer(const Json& v) {
  if (!v.is_number_integer()) return std::nullopt;  // floats and everything else
  if (v.is_number_unsigned()) {
    auto n = v.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(n);
  }
  auto n = v.get<int64_t>();
  if (n < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
      n > static_cast<int64_t>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(n);
}

std::optional<WinState> from_values(const Json& w, const Json& h, const Json& x, const Json& y,
                                    const Json& m) {
  auto width = as_integer<uint32_t>(w);
  auto height = as_integer<uint32_t>(h);
  auto left = as_integer<int32_t>(x);
  auto top = as_integer<int32_t>(y);
  if (!width || !height || !left || !top || !m.is_boolean()) return std::nullopt;
  return WinState{*width, *height, *left, *top, m.get<bool>()};
}

void flush_pass(WinTracker& tracker) {
  // Swapped before the write: a change recorded while the file is written sets `dirty` again
  // and goes out in the next pass.
  if (tracker.dirty.exchange(false)) save_window_state(tracker);
}

}  // namespace

std::optional<WinState> WinTracker::last() const {
  std::lock_guard l(mu_);
  return last_;
}

void WinTracker::set_last(const WinState& s) {
  std::lock_guard l(mu_);
  last_ = s;
}

// --- Formats ---

std::optional<WinState> parse_win_state(std::string_view json) {
  Json j = parse_json(json);
  if (j.is_object()) {
    for (const char* key : {"width", "height", "x", "y", "maximized"})
      if (!j.contains(key)) return std::nullopt;
    return from_values(j["width"], j["height"], j["x"], j["y"], j["maximized"]);
  }
  if (j.is_array() && j.size() == 5) return from_values(j[0], j[1], j[2], j[3], j[4]);
  return std::nullopt;
}

std::string win_state_json(const WinState& s) {
  return "{\"width\":" + std::to_string(s.width) + ",\"height\":" + std::to_string(s.height) +
         ",\"x\":" + std::to_string(s.x) + ",\"y\":" + std::to_string(s.y) +
         ",\"maximized\":" + (s.maximized ? "true" : "false") + "}";
}

bool restorable_size(const WinState& s) { return s.width >= kMinWidth && s.height >= kMinHeight; }

bool position_accepted(const WinState& s, const shell::Monitor& m) {
  // The inputs are 32-bit (signed positions, unsigned sizes); the sums are taken in 64 bits so
  // that a position near the end of the range cannot wrap around onto a monitor.
  const int64_t mx = m.x, my = m.y, mw = m.width, mh = m.height;
  const int64_t x = s.x, y = s.y, w = s.width;
  const int64_t overlap = std::min(mx + mw, x + w) - std::max(x, mx);
  return overlap >= kMinOverlap && y >= my - kAboveTopAllowance &&
         y <= my + mh - kBelowBottomReserve;
}

Prefs parse_prefs(std::string_view json) {
  Prefs p;
  Json j = parse_json(json);
  const Json* mode = nullptr;
  if (j.is_object()) {
    auto it = j.find("start_mode");
    if (it != j.end()) mode = &*it;
  } else if (j.is_array() && j.size() == 1) {
    mode = &j[0];
  }
  if (mode && mode->is_string()) p.start_mode = mode->get<std::string>();
  return p;
}

std::string prefs_json(const Prefs& p) {
  return Json{{"start_mode", p.start_mode}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Prefs load_prefs() {
  auto path = data_file("prefs.json");
  if (!path) return {};
  auto text = platform::read_file(path->native());
  if (!text) return {};
  return parse_prefs(*text);
}

// --- Window ---

void restore_window_state(WinTracker& tracker, shell::Window& window) {
  auto path = data_file("window.json");
  if (!path) return;
  auto text = platform::read_file(path->native());
  if (!text) return;
  auto s = parse_win_state(*text);
  // Too small a record is ignored whole, the maximised flag included.
  if (!s || !restorable_size(*s)) return;

  window.set_client_size({s->width, s->height});
  // The compositor places the window; the size and the maximised state still apply.
  if (!window.places_itself()) {
    if (s->maximized) window.maximize();
    tracker.set_last(*s);
    return;
  }
  auto monitors = window.monitors();
  const bool unchecked = !monitors || monitors->empty();
  if (unchecked || std::any_of(monitors->begin(), monitors->end(),
                               [&](const shell::Monitor& m) { return position_accepted(*s, m); })) {
    window.set_outer_position({s->x, s->y});
  } else {
    window.center();
  }
  if (s->maximized) window.maximize();
  // Kept as read, also when centred: the next recorded event replaces it.
  tracker.set_last(*s);
}

void apply_start_mode(shell::Window& window) {
  if (load_prefs().start_mode == "maximized") window.maximize();
}

void record_window_state(WinTracker& tracker, shell::Window& window, bool closing) {
  if (!tracker.enabled.load()) return;
  // A failed query counts as "no".
  if (window.is_fullscreen().value_or(false)) return;
  if (window.is_minimized().value_or(false)) return;

  const auto prev = tracker.last();
  WinState next;
  if (window.is_maximized().value_or(false)) {
    // Maximised bounds are never recorded; only the flag, on top of a known normal placement.
    if (!prev || prev->width == 0) return;
    next = *prev;
    next.maximized = true;
  } else {
    auto size = window.client_size();
    if (!size) return;
    if (!window.places_itself()) {
      // The position is never known here: the recorded one stays for a session that can use
      // it, and a first record is placed as the window would be anyway, centred.
      auto at = prev ? shell::Point{prev->x, prev->y} : centred(*size, window.monitors());
      next = WinState{size->width, size->height, at.x, at.y, false};
    } else {
      auto pos = window.outer_position();
      if (!pos) return;
      if (pos->x < kOffscreenLimit || pos->y < kOffscreenLimit) return;
      next = WinState{size->width, size->height, pos->x, pos->y, false};
    }
  }
  tracker.set_last(next);

  if (closing) {
    save_window_state(tracker);
    tracker.dirty = false;
  } else {
    tracker.dirty = true;
  }
}

void save_window_state(WinTracker& tracker) {
  // The record is copied under the file lock: whichever writer goes last copies the newest
  // record, so a flusher pass that started before a close can never overwrite the close's
  // placement with an older one.
  std::lock_guard file_lock(window_file_mutex());
  const auto s = tracker.last();
  if (!s) return;
  auto path = data_file("window.json");
  if (!path) return;
  (void)platform::replace_file_contents(path->native(), win_state_json(*s));
}

PlacementFlusher::PlacementFlusher(WinTracker& tracker, std::chrono::milliseconds interval)
    : thread_([&tracker, interval](std::stop_token stop) {
        std::mutex mu;
        std::condition_variable_any cv;
        std::unique_lock lock(mu);
        for (;;) {
          cv.wait_for(lock, stop, interval, [] { return false; });
          if (stop.stop_requested()) return;
          flush_pass(tracker);
        }
      }) {}

PlacementFlusher::~PlacementFlusher() = default;  // the jthread requests stop and joins

// --- Commands ---

void set_window_tracking(WinTracker& tracker, bool enabled) { tracker.enabled = enabled; }

void set_start_mode(const std::string& mode) {
  // Case-sensitive: "Maximized" is not the setting.
  Prefs p{mode == "maximized" ? "maximized" : "remember"};
  std::lock_guard lock(prefs_file_mutex());
  auto path = data_file("prefs.json");
  if (!path) return;
  (void)platform::replace_file_contents(path->native(), prefs_json(p));
}

}  // namespace orvena::window_state
