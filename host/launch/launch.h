#pragma once
// Launch arguments and later launches of the program.
#include <functional>
#include <string>
#include <vector>

namespace orvena::launch {

// Remembers this process's own argument list (argv[0] first). Called once from main(),
// before other threads start.
void set_own_arguments(int argc, char** argv);

// The filter applied to an argument list whose first element is the program's path:
// "--" options and entries that do not exist (relative to this process's working directory)
// are dropped; the rest stay as given (relative stays relative, duplicates stay). Arguments
// that are not valid UTF-8 cannot be handed to the page as text and are skipped, as are
// arguments holding a NUL byte. Never throws. Any thread.
std::vector<std::string> filter_launch_args(const std::vector<std::string>& args);

// Command: the filtered arguments of this process's own launch, computed on every call.
// Event-loop thread (any thread is safe).
std::vector<std::string> get_launch_args();

// Second-launch handler, event-loop thread. `show_main_window` brings the window forward;
// `emit_open_paths` delivers the remaining paths to the page (called only when some remain).
// The forwarded working directory is deliberately unused.
void on_second_launch(const std::vector<std::string>& args, const std::string& cwd,
                      const std::function<void()>& show_main_window,
                      const std::function<void(const std::vector<std::string>&)>& emit_open_paths);

}  // namespace orvena::launch
