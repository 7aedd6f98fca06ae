#include "commands/commands.h"

#include <array>
#include <chrono>
#include <climits>
#include <exception>
#include <filesystem>
#include <system_error>

#include "facts/facts_service.h"
#include "facts/protocol.h"
#include "files/files.h"
#include "fonts/fonts.h"
#include "launch/launch.h"
#include "media/media_server.h"
#include "platform/platform.h"
#include "window_state/window_state.h"

namespace orvena::commands {
namespace {

using R = Result<OrderedJson>;

// Throws on a missing key or wrong type. The schema check runs first, so this should not happen;
// if it does, the callers' catch turns it into a failure answer.
std::string str(const Json& a, const char* key) { return a.at(key).get<std::string>(); }
std::vector<std::string> strs(const Json& a, const char* key) {
  return a.at(key).get<std::vector<std::string>>();
}

// An empty list gives [] and not null, because `out` starts as an array.
template <class T>
OrderedJson array_of(const std::vector<T>& items) {
  OrderedJson out = OrderedJson::array();
  for (const auto& i : items) out.push_back(files::to_json(i));
  return out;
}

OrderedJson string_or_null(const std::optional<std::string>& s) {
  return s ? OrderedJson(*s) : OrderedJson(nullptr);
}

template <class T>
R lift(Result<T> r, OrderedJson (*to)(const T&)) {
  if (!r) return r.error();
  return to(*r);
}

// Copies a program killed mid-repair left unfinished; one still being written by another
// repair is younger than any repair may run.
void sweep_unfinished(const std::string& folder) {
  constexpr int64_t kOlderThanSeconds = 3600;
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  for (const std::string& name :
       platform::list_folder(folder).value_or(std::vector<std::string>{})) {
    if (name.size() < 6 || name[0] != '.' || !name.ends_with(".part")) continue;
    auto info = platform::file_info(folder + "/" + name, platform::Links::DoNotFollow);
    if (info && *info && (*info)->kind == platform::FileKind::Regular &&
        now - (*info)->modified > kOlderThanSeconds) {
      (void)platform::remove_file(folder + "/" + name);
    }
  }
}

// The repaired copy of `path` (see files::repair_target), made by the helper at a temporary name
// and renamed into place whole, so a copy under its final name is always a finished one and is
// used again as it stands.
Result<std::string> repair_media(facts::FactsService& facts, const std::string& path) {
  auto target = files::repair_target(path);
  if (!target) return target.error();
  if (target->size > facts::protocol::kMaxRepairInput)
    return make_error("the file is too large to repair");
  const std::string base = target->folder + "/" + target->stem;
  for (const char* ext : {".webm", ".mkv"}) {
    auto info = platform::file_info(base + ext);
    if (info && *info && (*info)->kind == platform::FileKind::Regular) {
      return platform::path_to_page(base + ext);
    }
  }
  sweep_unfinished(target->folder);
  uint64_t nonce = 0;
  if (!platform::random_bytes(&nonce, sizeof nonce)) return make_error("no random source");
  const std::string temporary =
      target->folder + "/." + target->stem + "-" + std::to_string(nonce) + ".part";
  auto ext = facts.repair(path, temporary);
  if (ext && *ext != "webm" && *ext != "mkv")
    ext = make_error("the media helper answered nonsense");
  Result<void> placed =
      ext ? platform::commit_file(temporary, base + "." + *ext) : Result<void>(ext.error());
  if (!placed) {
    // Whatever the helper left behind (it may have been stopped half-way) goes with the failure.
    (void)platform::remove_file(temporary);
    return placed.error();
  }
  return platform::path_to_page(base + "." + *ext);
}

constexpr std::span<const ArgSpec> kNoArgs;
constexpr ArgSpec kPathsRecursive[] = {{"paths", ArgType::PathArray},
                                       {"recursive", ArgType::Boolean}};
constexpr ArgSpec kPath[] = {{"path", ArgType::Path}};
constexpr ArgSpec kPathFallback[] = {{"path", ArgType::Path}, {"fallback", ArgType::String}};
constexpr ArgSpec kData[] = {{"data", ArgType::String}};
constexpr ArgSpec kPaths[] = {{"paths", ArgType::PathArray}};
constexpr ArgSpec kScreenshot[] = {{"base64Png", ArgType::String}, {"fileName", ArgType::String}};
constexpr ArgSpec kThumb[] = {{"key", ArgType::String}, {"base64Jpeg", ArgType::String}};
constexpr ArgSpec kEnabled[] = {{"enabled", ArgType::Boolean}};
constexpr ArgSpec kMode[] = {{"mode", ArgType::String}};
constexpr ArgSpec kPathIndex[] = {{"path", ArgType::Path}, {"index", ArgType::Number}};
constexpr ArgSpec kPathKey[] = {{"path", ArgType::Path}, {"key", ArgType::String}};
constexpr ArgSpec kPathFamilies[] = {{"path", ArgType::Path}, {"families", ArgType::StringArray}};

// Extracted attachment fonts live with the other things the program can always make again.
std::string font_cache() {
  auto local = platform::local_data_folder();
  return local ? (*local / "fonts").string() : std::string();
}

const std::array<Command, 23> kCommands{{
    {"scan_videos", kPathsRecursive, RunsOn::WorkerPool, "VideoFile[]",
     [](const Json& a, HostState&) -> R {
       auto r = files::scan_videos(strs(a, "paths"), a.at("recursive").get<bool>());
       if (!r) return r.error();
       return array_of(*r);
     }},
    {"list_siblings", kPath, RunsOn::WorkerPool, "VideoFile[]",
     [](const Json& a, HostState&) -> R { return array_of(files::list_siblings(str(a, "path"))); }},
    {"find_subtitles", kPath, RunsOn::WorkerPool, "SubtitleFile[]",
     [](const Json& a, HostState&) -> R {
       return array_of(files::find_subtitles(str(a, "path")));
     }},
    {"read_subtitle", kPathFallback, RunsOn::WorkerPool, "string",
     [](const Json& a, HostState&) -> R {
       auto r = files::read_subtitle(str(a, "path"), str(a, "fallback"));
       if (!r) return r.error();
       return OrderedJson(std::move(*r));
     }},
    {"load_state", kNoArgs, RunsOn::WorkerQueue, "string | null",
     [](const Json&, HostState&) -> R {
       // Two layers: a failed load rejects the call, while a load that finds no value answers
       // null.
       auto r = files::load_state();
       if (!r) return r.error();
       return string_or_null(*r);
     }},
    {"save_state", kData, RunsOn::WorkerQueue, "null",
     [](const Json& a, HostState&) -> R {
       auto r = files::save_state(str(a, "data"));
       if (!r) return r.error();
       return OrderedJson(nullptr);
     }},
    {"find_removed", kPaths, RunsOn::WorkerPool, "string[]",
     [](const Json& a, HostState&) -> R {
       // The page finds its entries again by the text it sent, which is what path_to_page
       // gives back for any path the host handed it.
       OrderedJson out = OrderedJson::array();
       for (const auto& p : files::find_removed(strs(a, "paths")))
         out.push_back(platform::path_to_page(p));
       return out;
     }},
    {"save_screenshot", kScreenshot, RunsOn::WorkerPool, "string",
     [](const Json& a, HostState&) -> R {
       auto r = files::save_screenshot(str(a, "base64Png"), str(a, "fileName"));
       if (!r) return r.error();
       return OrderedJson(*r);
     }},
    {"save_thumb", kThumb, RunsOn::WorkerPool, "string",
     [](const Json& a, HostState&) -> R {
       auto r = files::save_thumb(str(a, "key"), str(a, "base64Jpeg"));
       if (!r) return r.error();
       return OrderedJson(*r);
     }},
    {"get_video_dir", kNoArgs, RunsOn::EventLoop, "string | null",
     [](const Json&, HostState&) -> R { return string_or_null(files::get_video_dir()); }},
    // The file manager may take seconds to answer; the window must not wait for it.
    {"reveal_in_explorer", kPath, RunsOn::EventLoop, "null", nullptr,
     [](const Json& a, HostState&, Finish finish) {
       // The path is copied out of the arguments before the call, and `finish` moves into the
       // callback, since both may be needed after this handler has returned.
       files::reveal_in_explorer(str(a, "path"), [finish = std::move(finish)](Result<void> r) {
         if (!r) return finish(r.error());
         finish(OrderedJson(nullptr));
       });
     }},
    {"open_with_default", kPath, RunsOn::WorkerPool, "null",
     [](const Json& a, HostState&) -> R {
       auto r = files::open_with_default(str(a, "path"));
       if (!r) return r.error();
       return OrderedJson(nullptr);
     }},
    {"is_dir", kPath, RunsOn::WorkerPool, "boolean",
     [](const Json& a, HostState&) -> R { return OrderedJson(is_dir(str(a, "path"))); }},
    {"set_window_tracking", kEnabled, RunsOn::EventLoop, "null",
     [](const Json& a, HostState& s) -> R {
       if (s.tracker) window_state::set_window_tracking(*s.tracker, a.at("enabled").get<bool>());
       return OrderedJson(nullptr);
     }},
    {"set_start_mode", kMode, RunsOn::EventLoop, "null",
     [](const Json& a, HostState&) -> R {
       window_state::set_start_mode(str(a, "mode"));
       return OrderedJson(nullptr);
     }},
    {"app_ready", kNoArgs, RunsOn::EventLoop, "null",
     [](const Json&, HostState& s) -> R {
       // Exactly one of app_ready and the fallback timer wins this swap.
       if (s.ready && !s.ready->exchange(true) && s.show_main_window) s.show_main_window();
       return OrderedJson(nullptr);
     }},
    {"get_launch_args", kNoArgs, RunsOn::WorkerPool, "string[]",
     [](const Json&, HostState&) -> R { return OrderedJson(launch::get_launch_args()); }},
    {"register_media", kPath, RunsOn::WorkerPool, "string | null",
     [](const Json& a, HostState& s) -> R {
       // With no media server the page gets null, not a rejection.
       if (!s.media) return OrderedJson(nullptr);
       return string_or_null(s.media->register_media(str(a, "path")));
     }},
    // Both parse the file in the media helper, which a damaged file can crash or stall without
    // harm: the call then fails and the page keeps what the engine tells it.
    {"media_facts", kPath, RunsOn::WorkerPool, "MediaFacts",
     [](const Json& a, HostState& s) -> R {
       if (!s.facts) return make_error("media facts are not available");
       return s.facts->media_facts(str(a, "path"));
     }},
    {"read_embedded_subtitle", kPathIndex, RunsOn::WorkerPool, "EmbeddedSubtitle",
     [](const Json& a, HostState& s) -> R {
       if (!s.facts) return make_error("media facts are not available");
       const Json& index = a.at("index");
       if (!index.is_number_integer() || index.get<int64_t>() < 0 ||
           index.get<int64_t>() > INT32_MAX) {
         return make_error("read_embedded_subtitle: index must be a stream index");
       }
       auto r = s.facts->embedded_subtitle(str(a, "path"), index.get<int>());
       if (!r) return r.error();
       OrderedJson out;
       out["format"] = "ass";
       out["text"] = std::move(*r);
       return out;
     }},
    // Decoded in the helper as well; only the finished JPEG reaches this process, and it is
    // stored under the name save_thumb would give the page's own key.
    {"make_thumbnail", kPathKey, RunsOn::WorkerPool, "Thumbnail",
     [](const Json& a, HostState& s) -> R {
       if (!s.facts) return make_error("media facts are not available");
       auto made = s.facts->thumbnail(str(a, "path"));
       if (!made) return made.error();
       auto stored = files::store_thumb(str(a, "key"), made->jpeg);
       if (!stored) return stored.error();
       OrderedJson out;
       out["thumb"] = std::move(*stored);
       out["dur"] = made->duration;
       return out;
     }},
    // A clean copy of a damaged file for the page to play in its place when the engine refuses
    // the file itself.
    {"repair_media", kPath, RunsOn::WorkerPool, "string",
     [](const Json& a, HostState& s) -> R {
       if (!s.facts) return make_error("media facts are not available");
       auto r = repair_media(*s.facts, str(a, "path"));
       if (!r) return r.error();
       return OrderedJson(std::move(*r));
     }},
    // The styled renderer's fonts for a script shown over `path` (empty: no video): the video's
    // attached fonts and the families the system has, as addresses on the page's own scheme.
    {"subtitle_fonts", kPathFamilies, RunsOn::WorkerPool, "SubtitleFonts",
     [](const Json& a, HostState& s) -> R {
       return fonts::subtitle_fonts(s.facts, str(a, "path"), strs(a, "families"),
                                    fonts::served_fonts(), font_cache());
     }},
}};

Result<std::string> to_answer(const Result<OrderedJson>& r) {
  if (!r) return r.error();
  // Invalid UTF-8 cannot reach here: every text is sanitised, and every path put in the page's
  // form, where it is read.
  return r->dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// No standard exception leaves here, so a throwing handler cannot take down the thread it runs on.
// The message starts with the command's name, as in "is_dir: ...".
Result<std::string> run_command(const Command& cmd, const Json& args, HostState& state) {
  try {
    return to_answer(cmd.run(args, state));
  } catch (const std::exception& e) {
    return make_error(std::string(cmd.name) + ": " + e.what());
  }
}

// The callback holds a copy of `answer`, leaving the original for the catch. The catch covers only
// the part that runs before `start` returns, and `start` must not throw once it has called
// `finish`, or the call would be answered twice.
void start_command(const Command& cmd, const Json& args, HostState& state, const Answer& answer) {
  try {
    cmd.start(args, state, [answer](Result<OrderedJson> r) { answer(to_answer(r)); });
  } catch (const std::exception& e) {
    answer(make_error(std::string(cmd.name) + ": " + e.what()));
  }
}

// Runs the checked call on its thread; answers exactly once.
void dispatch(const Command& cmd, const Json& args, HostState& state, Answer answer,
              const Spawn& spawn) {
  // Must be tested first: such entries have a null `run`. They start on the calling thread,
  // whatever `runs_on` says.
  if (cmd.start) {
    start_command(cmd, args, state, answer);
  } else if (cmd.runs_on != RunsOn::EventLoop && spawn) {
    // The arguments are copied because the caller's JSON may be gone when the task runs. `cmd` can
    // be a reference, as it points into the static table.
    spawn(cmd.runs_on, [&cmd, args, &state, answer = std::move(answer)] {
      answer(run_command(cmd, args, state));
    });
  } else {
    // Reached by event-loop commands, and by every other `run` command when `spawn` is empty.
    answer(run_command(cmd, args, state));
  }
}

}  // namespace

std::span<const Command> command_table() { return kCommands; }

// Returns a pointer into the static table, valid for the whole run, or null for an unknown name.
const Command* find_command(std::string_view name) {
  for (const auto& c : kCommands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

std::optional<std::string> check_arguments(const Command& cmd, const Json& args) {
  return schema::check_arguments(cmd.name, cmd.args, args);
}

bool handle(HostState& state, const std::string& name, const Json& args, Answer answer,
            const Spawn& spawn) {
  const Command* cmd = find_command(name);
  if (!cmd) return false;
  // Checked before the conversion below, so `convert_paths` works on values that already match the
  // schema.
  if (auto err = check_arguments(*cmd, args)) {
    answer(make_error(*err));
    return true;
  }
  // Handlers work on native paths; the page holds them in its own form (platform.h). Only calls
  // that take paths pay for the copy: save_state's document can be large.
  if (schema::has_paths(cmd->args)) {
    Json native = args;
    schema::convert_paths(cmd->args, native, platform::path_from_page);
    dispatch(*cmd, native, state, std::move(answer), spawn);
  } else {
    dispatch(*cmd, args, state, std::move(answer), spawn);
  }
  return true;
}

bool is_dir(const std::string& path) {
  // A native path ends at its first NUL: "videos\0junk" would otherwise ask about "videos".
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  // With the error code, a missing or unreadable path gives false instead of throwing. Links are
  // followed, so a link to a folder counts as one.
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

}  // namespace orvena::commands
