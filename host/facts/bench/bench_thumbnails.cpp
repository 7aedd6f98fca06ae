// Library thumbnails per minute as the page gets them: the make_thumbnail command over 24 short
// 1080p H.264 clips (copies of one, under distinct names), two at a time through the service's
// two helpers, each JPEG stored in the thumbnail folder. When ffmpegthumbnailer is installed,
// the same clips through it, two at a time, for comparison.
// Usage: bench_thumbnails [COUNT]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "common/text.h"
#include "facts/facts_service.h"
#include "media_maker.h"
#include "test_support.h"

extern char** environ;

using namespace orvena;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Runs `work(i)` for every index, two callers side by side; the wall time in milliseconds.
template <class Work>
double two_at_a_time(size_t count, Work work) {
  // A shared counter instead of a fixed split: whichever worker is free takes the next index, so
  // one slow clip does not leave the other worker idle.
  std::atomic<size_t> next{0};
  auto wall = Clock::now();
  std::thread workers[2];
  for (auto& w : workers) {
    w = std::thread([&] {
      // The increment hands out each index once. With a count of 3 the workers share 0, 1 and 2,
      // then draw 3 and 4 and stop.
      for (size_t i; (i = next++) < count;) work(i);
    });
  }
  for (auto& w : workers) w.join();
  return ms_since(wall);
}

// Returns the full path of the first executable match in PATH order, or an empty string. run needs
// a full path because posix_spawn, unlike posix_spawnp, does not search PATH.
std::string on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // For "/usr/bin:/bin" the entries start at 0 and 9; the last one ends at the string's length,
  // 13, which moves the start to 14 and ends the loop.
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(at, end - at) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// True only when the program started, exited by itself and returned 0; death by a signal counts as
// failure.
bool run(const std::string& program, std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  // The arguments are held by value, which gives the writable pointers argv needs; args must not
  // change while those pointers are in use.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Standard output and standard error are redirected, so the child's messages do not mix with the
  // report.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", 0, 0);
  pid_t pid;
  // posix_spawn returns the error number itself instead of setting errno, and pid is meaningful
  // only when it returns 0.
  const int err = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (err != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 24;
  test::TestHome home;
  test::TempDir dir;
  const std::string src = dir / "src.mp4";
  if (!test::ffmpeg({"-f",      "lavfi",     "-i",        "testsrc2=size=1920x1080:rate=30",
                     "-f",      "lavfi",     "-i",        "sine=frequency=440",
                     "-t",      "5",         "-c:v",      "libx264",
                     "-preset", "ultrafast", "-pix_fmt",  "yuv420p",
                     "-c:a",    "aac",       "-shortest", src})) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  const std::string bytes = test::read_file(src);
  std::vector<std::string> files;
  // Every clip has the same bytes, so differences between the two programs do not come from the
  // content.
  for (size_t i = 0; i < count; ++i) {
    files.push_back(dir / ("Full HD " + std::to_string(i) + ".mp4"));
    test::write_file(files.back(), bytes);
  }
  std::printf("%zu clips: 1920x1080 H.264, 30 fps, 5 s, %.1f MB each\n", count,
              static_cast<double>(bytes.size()) / 1e6);

  facts::HelperOptions options;
  options.program = ORVENA_MEDIA_HELPER;
  facts::FactsService service(options);
  commands::HostState state;
  state.facts = &service;
  std::atomic<int> failed{0};
  // This lambda runs on two threads at once, hence the atomic failure count; the local variables
  // belong to one call.
  const double ours = two_at_a_time(files.size(), [&](size_t i) {
    const commands::Json args = {
        {"path", files[i]}, {"key", text::path_key(files[i]) + "|" + std::to_string(bytes.size())}};
    // Starts false, so a call that ends without an answer counts as failed.
    bool ok = false;
    commands::handle(state, "make_thumbnail", args, [&](Result<std::string> r) { ok = r.ok(); },
                     {});
    if (!ok) ++failed;
  });
  // Milliseconds to a rate per minute: 24 clips in 3,000 ms are 24 * 60000 / 3000 = 480.
  const double ours_rate = files.size() * 60000.0 / ours;
  std::printf("make_thumbnail, two at a time:     %5.0f ms  = %6.1f thumbnails per minute%s\n",
              ours, ours_rate, failed ? " (some FAILED)" : "");
  if (failed) std::printf("  %d failed\n", failed.load());

  const std::string peer = on_path("ffmpegthumbnailer");
  if (peer.empty()) {
    std::printf("ffmpegthumbnailer: not installed, skipped\n");
    // A missing peer is no failure; the exit status depends on this program's own thumbnails.
    return failed ? 1 : 0;
  }
  std::atomic<int> peer_failed{0};
  const double theirs = two_at_a_time(files.size(), [&](size_t i) {
    if (!run(peer,
             {"-s", "320", "-i", files[i], "-o", dir / ("peer" + std::to_string(i) + ".jpg")}))
      ++peer_failed;
  });
  const double theirs_rate = files.size() * 60000.0 / theirs;
  std::printf("ffmpegthumbnailer, two at a time:  %5.0f ms  = %6.1f thumbnails per minute%s\n",
              theirs, theirs_rate, peer_failed ? " (some FAILED)" : "");
  // Above 1 means make_thumbnail was faster: 2.00 is twice as many thumbnails per minute.
  std::printf("ratio (ours / ffmpegthumbnailer):  %.2f\n", ours_rate / theirs_rate);
  // Failures of the peer show up in its printed line but do not change the exit status.
  return failed ? 1 : 0;
}
