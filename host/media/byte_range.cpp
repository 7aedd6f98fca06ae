#include "media/byte_range.h"

#include <optional>

#include "media/http_head.h"

namespace orvena::media {

namespace {

// Decimal digits with an optional leading "+", fitting in 64 bits.
std::optional<uint64_t> parse_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

constexpr ByteRange kUnsatisfiable{};

}  // namespace

ByteRange evaluate_range(std::string_view value, uint64_t size) {
  // Syntax first: the unit is case-sensitive "bytes" here, anything else is refused.
  std::string_view v = trim_unicode_space(value);
  constexpr std::string_view kUnit = "bytes=";
  if (v.size() < kUnit.size() || v.substr(0, kUnit.size()) != kUnit) return kUnsatisfiable;
  v.remove_prefix(kUnit.size());
  v = trim_unicode_space(v.substr(0, v.find(',')));
  size_t dash = v.find('-');
  if (dash == std::string_view::npos) return kUnsatisfiable;
  std::string_view first = v.substr(0, dash);
  std::string_view last = v.substr(dash + 1);

  // Then the facts: nothing of an empty file can be served.
  if (size == 0) return kUnsatisfiable;
  const uint64_t last_byte = size - 1;

  if (!first.empty()) {
    auto start = parse_number(first);
    if (!start) return kUnsatisfiable;
    if (last.empty()) {
      if (*start > last_byte) return kUnsatisfiable;
      uint64_t room = last_byte - *start;
      uint64_t end = *start + (room < kOpenEndedCap - 1 ? room : kOpenEndedCap - 1);
      return {true, *start, end};
    }
    auto stop = parse_number(last);
    if (!stop) return kUnsatisfiable;
    uint64_t end = *stop < last_byte ? *stop : last_byte;
    if (*start > end) return kUnsatisfiable;
    return {true, *start, end};
  }

  // Suffix form: the last N bytes.
  auto n = parse_number(last);
  if (!n || *n == 0) return kUnsatisfiable;
  return {true, *n <= size ? size - *n : 0, last_byte};
}

}  // namespace orvena::media
