#pragma once
// The program's side of the media helper: it starts helpers on demand, hands each request to a
// free one, and answers with an error, never a hang or a crash, when a helper dies or overruns
// its time limit (the helper is then killed, and the next request starts a new one).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/platform.h"

namespace orvena::facts {

struct HelperOptions {
  std::string program;  // the helper executable; empty: find_helper()
  std::chrono::milliseconds facts_limit{5000};
  std::chrono::milliseconds subtitle_limit{20000};
  // A file that takes longer has no thumbnail; the page shows the film icon for it.
  std::chrono::milliseconds thumbnail_limit{15000};
  // A copy of a damaged file runs at the disk's speed: a small file takes milliseconds, the
  // largest one taken (remux.h) about a minute on a slow disk.
  std::chrono::milliseconds repair_limit{90000};
  // Reading the attachments is a header read; writing them out, a few dozen MiB at most.
  std::chrono::milliseconds fonts_limit{20000};
  // Helpers at most, each serving one request at a time; more requests wait for a free one.
  size_t helpers = 2;
  bool test_hooks = false;  // start helpers that obey the crash and hang requests
};

// The helper beside the program (the build folder) or under lib/orvena next to the bin folder
// (installed); empty when neither exists.
std::string find_helper();

struct ThumbnailBytes {
  std::string jpeg;
  double duration = 0;  // seconds; 0 when unknown
};

// Every function may run on any thread, several at once.
class FactsService {
 public:
  explicit FactsService(HelperOptions options = {});

  // The media_facts answer for `path` (native bytes).
  Result<nlohmann::ordered_json> media_facts(const std::string& path);
  // The embedded text subtitle stream `index` of `path` as an ASS script.
  Result<std::string> embedded_subtitle(const std::string& path, int index);
  // The library thumbnail of `path` as JPEG bytes, with the duration the file gives.
  Result<ThumbnailBytes> thumbnail(const std::string& path);

  // A clean copy of `path` written to `temporary`, a new file the helper creates (the caller
  // removes it on failure and puts it in place on success); answers its file name extension.
  Result<std::string> repair(const std::string& path, const std::string& temporary);

  // The font attachments of `path` written into the existing folder `folder` (see
  // attached_fonts.h for the answer's JSON and the limits).
  Result<nlohmann::json> attached_fonts(const std::string& path, const std::string& folder,
                                        uint32_t per_font_limit, uint32_t total_limit);

  // One raw request (protocol.h) with its time limit: the answer's body after the 'O', or the
  // error. The two calls above and the tests' crash and hang requests go through here.
  Result<std::string> request(const std::string& body, std::chrono::milliseconds limit);

  // Helpers started so far (the first and every restart after a crash or time-out).
  size_t helpers_started() const;

 private:
  struct Slot {
    platform::ChildProcess process;
    bool busy = false;
  };
  Result<std::string> exchange(platform::ChildProcess& helper, const std::string& body,
                               std::chrono::milliseconds limit);

  HelperOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Slot>> slots_;
  size_t started_ = 0;
};

}  // namespace orvena::facts
