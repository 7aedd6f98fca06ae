// bench_files: the file services against their yardsticks, printed as one table.
//   scan_videos, recursive, of 100,000 files in 2,000 folders (10 % videos)  vs  find(1)
//   read_subtitle of a 5 MB windows-1258 file                                 (MB/s)
//   save_state of a 5 MB document, flushes included                            (ms)
// Every figure is the median of several runs on a warm page cache.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../tests/test_support.h"
#include "files/files.h"

// POSIX leaves this declaration to the program; run_find passes it on so that the child gets the
// same environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The middle sample is not pulled up by one slow run as a mean would be. `runs` must be at least
// 1, and an odd number gives a true median.
double median_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    fn();
    t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// The upper-case MOV counts as a video in the expected total, so a name test has to ignore case to
// reach it.
const char* kVideoExt[] = {"mp4", "mkv", "webm", "avi", "MOV", "m4v"};
// None of these may be a video extension, or the total from make_tree would be too low.
const char* kOtherExt[] = {"txt", "jpg", "nfo", "srt", "png", "json", "log", "mp3", "pdf"};

// 40 top folders of 50 folders of 50 files; every tenth file a video.
size_t make_tree(const std::string& root) {
  // Each folder gets 5 videos (f = 0, 10, 20, 30, 40), so 2,000 folders give 10,000. main holds
  // both listings against this count.
  size_t videos = 0;
  for (int a = 0; a < 40; ++a) {
    for (int b = 0; b < 50; ++b) {
      std::string dir = root + "/top" + std::to_string(a) + "/Season " + std::to_string(b);
      orvena::test::make_dirs(dir);
      for (int f = 0; f < 50; ++f) {
        bool video = f % 10 == 0;
        std::string ext = video ? kVideoExt[(a + b + f / 10) % 6] : kOtherExt[(a + f) % 9];
        std::string path = dir + "/file " + std::to_string(f) + "." + ext;
        orvena::test::write_file(path, "");
        videos += video;
      }
    }
  }
  return videos;
}

// find(1) listing the same video files (or, with `all`, every file without a name test);
// returns how many lines it printed.
size_t run_find(const std::string& root, bool all = false) {
  std::vector<std::string> args = {"find", root, "-type", "f", "("};
  // Keeps "find", the root, "-type" and "f", and drops the opening parenthesis, which would have
  // no partner.
  if (all) args.resize(4);
  // The same extensions as kVideoExtensions, kept by hand; the two lists must agree for the counts
  // to be comparable.
  const char* exts[] = {"mp4", "m4v", "mkv", "webm", "avi", "mov", "wmv",
                        "flv", "ogv", "mpg", "mpeg", "3gp", "mts", "m2ts"};
  for (size_t i = 0; i < std::size(exts) && !all; ++i) {
    // Builds ( -iname *.mp4 -o -iname *.m4v ... ). Without the parentheses "-type f" would apply
    // to the first pattern only, because find's implied "and" binds tighter than -o. No shell is
    // involved, so nothing needs quoting.
    if (i) args.push_back("-o");
    args.push_back("-iname");
    args.push_back(std::string("*.") + exts[i]);
  }
  if (!all) args.push_back(")");
  std::vector<char*> argv;
  // The pointers lead into the strings of `args`, which must stay unchanged until the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid;
  int rc = posix_spawnp(&pid, "find", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  size_t lines = 0;
  char buf[65536];
  ssize_t n;
  // read reports end of file only once every write end is closed, which is why the parent closed
  // its own first. After a failed spawn the loop ends at once with 0 lines.
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
    lines += static_cast<size_t>(std::count(buf, buf + n, '\n'));
  ::close(fds[0]);
  // pid is meaningful only if the spawn succeeded; waiting keeps repeated runs from piling up
  // zombie processes.
  if (rc == 0) ::waitpid(pid, nullptr, 0);
  return lines;
}

// Vietnamese-like windows-1258 text: words of ASCII letters with accented letters and tone
// marks (combining bytes) mixed in, and subtitle timing lines.
std::string windows1258_text(size_t size) {
  const unsigned char accented[] = {0xE0, 0xE1, 0xE2, 0xE3, 0xEA, 0xF4, 0xF5, 0xFD,
                                    0xF0, 0xD0, 0xEC, 0xF2, 0xD2, 0xDE, 0xCC};
  // A fixed seed makes the text the same on every run, so timings can be compared.
  std::mt19937 rng(1258);
  std::string s;
  // The loop overshoots by less than one line. The longest is 58 bytes, eight words of six letters
  // and a space plus the line end, so 64 spare bytes avoid a reallocation.
  s.reserve(size + 64);
  int line = 0;
  while (s.size() < size) {
    // Every third pass writes a number and a timing line, with two lines of text after it; the
    // numbers run 1, 4, 7 and so on.
    if (line++ % 3 == 0) {
      s += std::to_string(line) + "\r\n00:01:02,345 --> 00:01:04,567\r\n";
      continue;
    }
    for (int w = 0; w < 8; ++w) {
      int len = 2 + static_cast<int>(rng() % 5);
      for (int i = 0; i < len; ++i) {
        s += rng() % 4 == 0 ? static_cast<char>(accented[rng() % std::size(accented)])
                            : static_cast<char>('a' + rng() % 26);
      }
      s += ' ';
    }
    s += "\r\n";
  }
  // Cuts the overshoot, so the throughput is worked out from the exact size.
  s.resize(size);
  return s;
}

}  // namespace

int main() {
  orvena::test::TestHome home;
  orvena::test::TempDir tmp;
  std::string root = tmp / "library";
  std::printf("bench_files: making 100,000 files in 2,000 folders...\n");
  size_t videos = make_tree(root);

  size_t found_by_find = run_find(root);
  auto scanned = orvena::files::scan_videos({root}, true);  // warms the cache too
  // A failed scan counts as 0 videos and so makes the exit status 1.
  size_t found_by_scan = scanned.ok() ? scanned->size() : 0;
  // Each run includes starting the find process and reading its output through the pipe.
  double find_ms = median_ms(7, [&] { run_find(root); });
  double find_all_ms = median_ms(7, [&] { run_find(root, true); });
  double scan_ms = median_ms(7, [&] { (void)orvena::files::scan_videos({root}, true); });

  const size_t kSubtitleBytes = 5 * 1000 * 1000;
  std::string sub_path = tmp / "film.vi.srt";
  orvena::test::write_file(sub_path, windows1258_text(kSubtitleBytes));
  size_t decoded_bytes = 0;
  double read_ms = median_ms(9, [&] {
    auto r = orvena::files::read_subtitle(sub_path, "windows-1258");
    // A 0 in the printed table means that the last read failed.
    decoded_bytes = r.ok() ? r->size() : 0;
  });
  // Megabytes of input, not of decoded output, per second: 25 ms would give 5 / 0.025 = 200 MB/s.
  double mb_per_s = (kSubtitleBytes / 1e6) / (read_ms / 1000.0);

  // The JSON around the padding takes 16 bytes, 14 before and 2 after, so the document is exactly
  // 5,000,000 bytes.
  std::string doc = "{\"v\":2,\"pad\":\"" + std::string(5 * 1000 * 1000 - 16, 'x') + "\"}";
  bool saved = true;
  // save_state stands left of && so that it still runs after an earlier failure; the other way
  // round, later runs would time nothing.
  double save_ms = median_ms(9, [&] { saved = orvena::files::save_state(doc).ok() && saved; });

  std::printf("\n%-54s %12s %12s %10s\n", "case", "result", "yardstick", "ratio");
  std::printf("%-54s %9.1f ms %9.1f ms %9.2fx   (aim <= 1.5x find)\n",
              "scan_videos recursive, 100k files / 2k folders", scan_ms, find_ms,
              scan_ms / find_ms);
  std::printf("%-54s %9.1f ms %9.1f ms %9.2fx   (find -type f, no name test)\n",
              "  same scan against find listing every file", scan_ms, find_all_ms,
              scan_ms / find_all_ms);
  std::printf("%-54s %12zu %12zu %10s   (expected %zu)\n", "  videos found (scan_videos, find)",
              found_by_scan, found_by_find, "", videos);
  std::printf("%-54s %7.0f MB/s %12s %10s   (aim > 200 MB/s; %.1f ms, %zu bytes out)\n",
              "read_subtitle 5 MB windows-1258", mb_per_s, "", "", read_ms, decoded_bytes);
  std::printf("%-54s %9.2f ms %12s %10s   (aim < 50 ms incl. flush to disk)%s\n",
              "save_state 5 MB document", save_ms, "", "", saved ? "" : "  SAVE FAILED");
  // The exit status covers the two counts and the saves. The speed aims are only printed, so a
  // slow run still returns 0.
  return found_by_scan == videos && found_by_find == videos && saved ? 0 : 1;
}
