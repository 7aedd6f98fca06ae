#include "launch/launch.h"

#include <exception>
#include <mutex>

#include "common/text.h"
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

std::vector<std::string> filter_launch_args(const std::vector<std::string>& args) {
  std::vector<std::string> kept;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (is_option(arg)) continue;
    // A name that is not valid UTF-8 would reach the page altered, and the altered text could
    // name a different file; such a name is skipped rather than opened wrongly. A NUL byte
    // would cut the name short at the system call.
    if (!text::is_valid_utf8(arg) || arg.find('\0') != std::string::npos) continue;
    if (!names_entry(arg)) continue;
    kept.push_back(arg);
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

void on_second_launch(const std::vector<std::string>& args, const std::string& /*cwd*/,
                      const std::function<void()>& show_main_window,
                      const std::function<void(const std::vector<std::string>&)>& emit_open_paths) {
  // Bringing the window forward never keeps the paths from the page.
  try {
    if (show_main_window) show_main_window();
  } catch (const std::exception&) {
  }
  // Relative arguments are tested, and passed on, against this instance's working directory.
  std::vector<std::string> paths = filter_launch_args(args);
  if (paths.empty() || !emit_open_paths) return;
  try {
    emit_open_paths(paths);
  } catch (const std::exception&) {
  }
}

}  // namespace orvena::launch
