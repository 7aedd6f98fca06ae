/*
 * Runs the ffmpeg program as a child process and waits for it, so a file is complete when the call
 * returns true. A command line is split into words, each "@name" becoming a path in the folder,
 * and everything ends in the one function that spawns and checks the exit status.
 */
#include "media_maker.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace orvena::test {

bool ffmpeg(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must not change or go away before the
  // spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ffmpeg_line(const std::string& folder, const std::string& line) {
  std::vector<std::string> args;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(at, end - at);
    if (!word.empty()) args.push_back(word[0] == '@' ? folder + "/" + word.substr(1) : word);
    at = end + 1;
  }
  return ffmpeg(args);
}

bool make_small_mp4(const std::string& path, int seconds) {
  return ffmpeg({"-f", "lavfi", "-i",
                 "testsrc=size=64x36:rate=10:duration=" + std::to_string(seconds), "-c:v",
                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
}

}  // namespace orvena::test
