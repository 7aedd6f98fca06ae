/*
 * Does nothing with launch arguments: both queries return empty lists, and a later launch just
 * calls the window callback, leaving the path callback uncalled.
 */
#include "launch/launch.h"
namespace orvena::launch {
void set_own_arguments(int, char**) {}
std::vector<std::string> filter_launch_args(const std::vector<std::string>&) { return {}; }
std::vector<std::string> get_launch_args() { return {}; }
void on_second_launch(const std::vector<std::string>&, const std::string&,
                      const std::function<void()>& show,
                      const std::function<void(const std::vector<std::string>&)>&) {
  show();
}
}  // namespace orvena::launch
