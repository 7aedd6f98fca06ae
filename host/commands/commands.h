#pragma once
// The command handler: the twenty-three names the page may call, their arguments and results.
#include <atomic>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/schema.h"

namespace orvena::media {
class MediaServer;
}
namespace orvena::facts {
class FactsService;
}
namespace orvena::window_state {
class WinTracker;
}

namespace orvena::commands {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Long-lived host state the commands use. Owned by host/app.
struct HostState {
  std::atomic<bool>* ready = nullptr;           // `Ready`
  window_state::WinTracker* tracker = nullptr;  // `WinTracker`
  media::MediaServer* media = nullptr;          // absent when the server did not start
  std::function<void()> show_main_window;       // event-loop thread
  facts::FactsService* facts = nullptr;         // absent: the facts commands fail
};

using schema::ArgSpec;
using schema::ArgType;
using schema::RunsOn;

using Finish = std::function<void(Result<OrderedJson>)>;

struct Command {
  std::string_view name;
  std::span<const ArgSpec> args;
  RunsOn runs_on;
  std::string_view result;  // the answer's type as the page writes it
  Result<OrderedJson> (*run)(const Json& args, HostState& state);
  // Set instead of `run` for work that waits on another program: it starts on its thread,
  // returns at once and calls `finish` exactly once, later.
  void (*start)(const Json& args, HostState& state, Finish finish) = nullptr;
};

std::span<const Command> command_table();
const Command* find_command(std::string_view name);  // exact, case-sensitive

// nullopt when `args` matches the command's schema, else the rejection message (names the
// command and the key).
std::optional<std::string> check_arguments(const Command& cmd, const Json& args);

// The one entry point. Returns false when `name` is not a command (the shell then rejects).
// Otherwise answers exactly once through `answer`: compact JSON text, or the failure string.
// Commands that touch the file system are handed to `spawn` with their RunsOn (so that a
// vanished network share or a busy disk never holds up the window) and answer from that thread.
using Answer = std::function<void(Result<std::string>)>;
using Spawn = std::function<void(RunsOn, std::function<void()>)>;
bool handle(HostState& state, const std::string& name, const Json& args, Answer answer,
            const Spawn& spawn);

// Command `is_dir`.
bool is_dir(const std::string& path);

}  // namespace orvena::commands
