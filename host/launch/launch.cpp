#include "launch/launch.h"

#include <exception>
#include <mutex>

#include "platform/platform.h"

namespace orvena::launch {
namespace {

std::mutex& own_mutex() {
  static std::mutex mu;
  return mu;
}
std::vector<std::string>& own_arguments() {
  static std::vector<std::string> args;
  return args;
}

bool is_option(const std::string& arg) { return arg.size() >= 2 && arg[0] == '-' && arg[1] == '-'; }

bool is_relative(const std::string& arg) { return arg.empty() || arg[0] != '/'; }

// `arg` as seen from `cwd`: joined to it when relative. An empty argument stays empty, or it
// would name `cwd` itself.
std::string placed(const std::string& arg, const std::string& cwd) {
  if (cwd.empty() || arg.empty() || !is_relative(arg)) return arg;
  return cwd.back() == '/' ? cwd + arg : cwd + '/' + arg;
}

// An existing file or folder, links followed. An entry that exists but cannot be queried
// (a folder on the way without search permission) counts as missing.
bool names_entry(const std::string& arg) {
  auto info = platform::file_info(arg);
  return info && *info;
}

}  // namespace

void set_own_arguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i)
    if (argv[i]) args.emplace_back(argv[i]);
  std::lock_guard lock(own_mutex());
  own_arguments() = std::move(args);
}

std::vector<std::string> filter_launch_args(const std::vector<std::string>& args,
                                            const std::string& cwd) {
  std::vector<std::string> kept;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (is_option(arg)) continue;
    // A NUL byte would cut the name short at the system call.
    if (arg.find('\0') != std::string::npos) continue;
    std::string path = placed(arg, cwd);
    if (!names_entry(path)) continue;
    kept.push_back(platform::path_to_page(path));
  }
  return kept;
}

std::vector<std::string> get_launch_args() {
  std::vector<std::string> own;
  {
    std::lock_guard lock(own_mutex());
    own = own_arguments();
  }
  return filter_launch_args(own);
}

void on_second_launch(const std::vector<std::string>& args, const std::string& cwd,
                      const std::function<void()>& show_main_window,
                      const std::function<void(const std::vector<std::string>&)>& emit_open_paths) {
  // Bringing the window forward never keeps the paths from the page.
  try {
    if (show_main_window) show_main_window();
  } catch (const std::exception&) {
  }
  // A relative argument was typed in the later launch's working directory; this instance's own
  // may hold another file of that name. Unplaceable ones are left out.
  std::vector<std::string> placeable;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i == 0 || !cwd.empty() || !is_relative(args[i])) placeable.push_back(args[i]);
  }
  std::vector<std::string> paths = filter_launch_args(placeable, cwd);
  if (paths.empty() || !emit_open_paths) return;
  try {
    emit_open_paths(paths);
  } catch (const std::exception&) {
  }
}

}  // namespace orvena::launch
