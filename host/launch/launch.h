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
// "--" options and entries that do not exist are dropped, as are arguments holding a NUL byte;
// the rest stay as given (relative stays relative, duplicates stay), in the page's path form
// (platform::path_to_page), so that a name that is not UTF-8 still names its file when the page
// hands it back. A relative argument is looked up against `cwd` and joined to it when `cwd` is
// given; against this process's working directory when it is empty. Never throws. Any thread.
std::vector<std::string> filter_launch_args(const std::vector<std::string>& args,
                                            const std::string& cwd = {});

// Command: the filtered arguments of this process's own launch, computed on every call.
// Event-loop thread (any thread is safe).
std::vector<std::string> get_launch_args();

// Second-launch handler, event-loop thread. `show_main_window` brings the window forward;
// `emit_open_paths` delivers the remaining paths to the page (called only when some remain).
// `cwd` is the later launch's own working directory: its relative arguments name entries there,
// not in this instance's. Without one, a relative argument cannot be placed and is dropped.
void on_second_launch(const std::vector<std::string>& args, const std::string& cwd,
                      const std::function<void()>& show_main_window,
                      const std::function<void(const std::vector<std::string>&)>& emit_open_paths);

}  // namespace orvena::launch
