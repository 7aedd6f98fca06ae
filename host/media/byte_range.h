#pragma once
// Evaluation of a Range header value against a file size (RFC 7233 section 2.1), one range
// only. Pure; any thread.
#include <cstdint>
#include <string_view>

namespace orvena::media {

// An open-ended range (bytes=N-) is answered with at most this many bytes, so a seek never
// commits the connection to the rest of a multi-gigabyte file.
inline constexpr uint64_t kOpenEndedCap = 134217728;  // 128 MiB

struct ByteRange {
  bool satisfiable = false;
  uint64_t start = 0;  // first byte, inclusive
  uint64_t end = 0;    // last byte, inclusive
};

// Only the first range of a list is looked at. Malformed values are unsatisfiable (416), never
// ignored: a client asking for a range must not silently get the whole file.
ByteRange evaluate_range(std::string_view value, uint64_t size);

}  // namespace orvena::media
