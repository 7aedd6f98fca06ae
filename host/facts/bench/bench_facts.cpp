// The media_facts command's time per file, as the page meets it: through the service and its
// helper process, over a folder of 1,000 small files (MKV, MP4, WebM, MPEG-TS made by ffmpeg and
// copied under distinct names, so that each is a file of its own to open and parse).
// Usage: bench_facts [COUNT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "facts/facts_service.h"
#include "media_maker.h"
#include "test_support.h"

using namespace orvena;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Takes the times by value because it sorts them; there must be at least one. The rate comes from
// the wall time, not from the sum, so that overlapping requests count properly: 1,000 files in
// 2,000 ms are 500 files/s.
void report(const char* what, std::vector<double> times, double wall_ms) {
  std::sort(times.begin(), times.end());
  double sum = 0;
  for (double t : times) sum += t;
  // Picks an existing sample, rounding the index down: with 1,000 times, 0.5 gives index 499 and
  // 0.95 gives index 949.
  auto at = [&](double q) { return times[static_cast<size_t>(q * (times.size() - 1))]; };
  std::printf(
      "%-34s %5zu files  mean %6.2f ms  median %6.2f  p95 %6.2f  max %7.2f  wall %7.0f ms"
      "  (%.0f files/s)\n",
      what, times.size(), sum / times.size(), at(0.5), at(0.95), times.back(), wall_ms,
      times.size() * 1000.0 / wall_ms);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  test::TempDir dir;
  const std::string lavfi = "testsrc=size=320x180:rate=25:duration=2";
  const std::string tone = "sine=duration=2";
  // Each entry is one ffmpeg argument list with the output path last; the loop below relies on
  // that when it calls back() for the source's name.
  const std::vector<std::vector<std::string>> makers = {
      {"-f", "lavfi", "-i", lavfi, "-f", "lavfi", "-i", tone, "-c:v", "libx264", "-preset",
       "ultrafast", "-c:a", "aac", dir / "src0.mkv"},
      {"-f", "lavfi", "-i", lavfi, "-f", "lavfi", "-i", tone, "-c:v", "libx264", "-preset",
       "ultrafast", "-c:a", "aac", dir / "src1.mp4"},
      {"-f", "lavfi", "-i", lavfi, "-f", "lavfi", "-i", tone, "-c:v", "libvpx", "-deadline",
       "realtime", "-c:a", "libopus", dir / "src2.webm"},
      {"-f", "lavfi", "-i", lavfi, "-f", "lavfi", "-i", tone, "-c:v", "libx264", "-preset",
       "ultrafast", "-c:a", "mp2", dir / "src3.ts"},
  };
  std::vector<std::string> sources;
  for (const auto& m : makers) {
    if (!test::ffmpeg(m)) {
      std::fprintf(stderr, "ffmpeg could not make %s\n", m.back().c_str());
      return 1;
    }
    sources.push_back(m.back());
  }
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    // The formats take turns: clip0.mkv, clip1.mp4, clip2.webm, clip3.ts, then clip4.mkv again.
    // The extension is cut from the source's last dot.
    const std::string& src = sources[static_cast<size_t>(i) % sources.size()];
    std::string name = dir / ("clip" + std::to_string(i) + src.substr(src.rfind('.')));
    test::write_file(name, test::read_file(src));
    files.push_back(name);
  }

  facts::HelperOptions options;
  options.program = ORVENA_MEDIA_HELPER;
  {
    facts::FactsService service(options);
    auto t = Clock::now();
    // Timed apart from the rest, because this request also pays for starting the helper process.
    // The loop below asks for the same file again, now with the helper running.
    auto first = service.media_facts(files[0]);
    std::printf("first request (starts the helper): %.2f ms%s\n", ms_since(t),
                first ? "" : " FAILED");
    std::vector<double> times;
    auto wall = Clock::now();
    int failed = 0;
    // Requests follow one another, so the first slot is free each time and the second helper is
    // not started.
    for (const auto& f : files) {
      auto s = Clock::now();
      failed += service.media_facts(f) ? 0 : 1;
      times.push_back(ms_since(s));
    }
    report("one caller, one helper", times, ms_since(wall));
    if (failed) std::printf("  %d failed\n", failed);
  }
  {
    // The worker pool asks from several threads; two helpers answer side by side.
    facts::FactsService service(options);
    (void)service.media_facts(files[0]);
    (void)service.media_facts(files[1]);
    // One vector for each worker, so that they can record times without a lock.
    std::vector<double> times[2];
    auto wall = Clock::now();
    std::thread workers[2];
    for (int w = 0; w < 2; ++w) {
      workers[w] = std::thread([&, w] {
        // Worker 0 takes the even indexes and worker 1 the odd ones. As the four formats repeat in
        // order, worker 0 gets the MKV and WebM files and worker 1 the MP4 and MPEG-TS files.
        for (size_t i = static_cast<size_t>(w); i < files.size(); i += 2) {
          auto s = Clock::now();
          (void)service.media_facts(files[i]);
          times[w].push_back(ms_since(s));
        }
      });
    }
    // Both workers must be finished before their vectors are read and merged.
    for (auto& t : workers) t.join();
    times[0].insert(times[0].end(), times[1].begin(), times[1].end());
    // The individual times overlap here, so their sum can reach about twice the wall time.
    report("two callers, two helpers", times[0], ms_since(wall));
  }
  return 0;
}
