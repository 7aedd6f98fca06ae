// Arbitrary Range values against arbitrary sizes: a satisfiable answer must lie in the file
// and respect the open-ended cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "media/byte_range.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t file_size;
  std::memcpy(&file_size, data, 8);
  // Most real sizes are small; let the fuzzer reach them often.
  if (file_size & 1) file_size = (file_size >> 1) % 5000;
  std::string_view value(reinterpret_cast<const char*>(data) + 8, size - 8);
  auto r = orvena::media::evaluate_range(value, file_size);
  if (!r.satisfiable) return 0;
  if (file_size == 0 || r.start > r.end || r.end >= file_size) std::abort();
  if (r.end - r.start >= orvena::media::kOpenEndedCap) {
    // Only an explicit last byte can ask for more than the cap.
    std::string_view first_range = value.substr(0, value.find(','));
    size_t dash = first_range.find('-');
    std::string_view last = first_range.substr(dash + 1);
    bool has_digit = false;
    for (char c : last) has_digit |= (c >= '0' && c <= '9');
    if (!has_digit) std::abort();
  }
  return 0;
}
