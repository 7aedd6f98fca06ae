#pragma once
// Start-up marks for the first-frame benchmark. With ORVENA_TRACE set in the environment each
// mark is one line on standard error, "orvena-trace host NAME EPOCH_MS", on the same wall clock
// the page's own marks use, so the two sides line up. Without it a mark is one branch on a
// flag read once.
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace orvena::trace {

inline bool on() {
  static const bool enabled = [] {
    const char* v = std::getenv("ORVENA_TRACE");
    return v != nullptr && *v != '\0';
  }();
  return enabled;
}

inline void mark(const char* name) {
  if (!on()) return;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::fprintf(stderr, "orvena-trace host %s %.3f\n", name,
               static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6);
}

}  // namespace orvena::trace
