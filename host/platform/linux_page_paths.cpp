// Paths between the file system and the page on Linux, where a name is bytes and the page's
// text is Unicode: see path_to_page in platform.h.
#include <cstdint>

#include "common/text.h"
#include "platform/platform.h"

namespace orvena::platform {
namespace {

// The escape of byte b (>= 0x80) is U+10FF00 + b; in UTF-8 every escape is F4 8F BE|BF xx.
constexpr uint32_t kEscapeBase = 0x10FF00;

void put_escape(std::string& out, unsigned char b) {
  const uint32_t cp = kEscapeBase + b;
  out += static_cast<char>(0xF0 | (cp >> 18));
  out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The byte the escape at `i` stands for, or -1 when no escape starts there.
int escaped_byte_at(std::string_view s, size_t i) {
  if (s.size() - i < 4) return -1;
  auto u = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  if (u(0) != 0xF4 || u(1) != 0x8F || (u(2) != 0xBE && u(2) != 0xBF)) return -1;
  if (u(3) < 0x80 || u(3) > 0xBF) return -1;
  const uint32_t cp = 0x10F000 | static_cast<uint32_t>((u(2) & 0x3F) << 6) | (u(3) & 0x3Fu);
  return static_cast<int>(cp - kEscapeBase);
}

}  // namespace

std::string path_to_page(std::string_view native) {
  std::string out;
  out.reserve(native.size());
  for (size_t i = 0; i < native.size();) {
    size_t n = text::utf8_sequence_at(native, i);
    if (n == 0) {
      // A malformed byte is always >= 0x80: every byte below that is a sequence of its own.
      put_escape(out, static_cast<unsigned char>(native[i]));
      ++i;
    } else if (escaped_byte_at(native, i) >= 0) {
      // A name that really holds an escape code point must not decode to other bytes.
      for (size_t k = 0; k < n; ++k) put_escape(out, static_cast<unsigned char>(native[i + k]));
      i += n;
    } else {
      out.append(native.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string path_from_page(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    int b = escaped_byte_at(text, i);
    if (b >= 0) {
      out += static_cast<char>(b);
      i += 4;
    } else {
      out += text[i];
      ++i;
    }
  }
  return out;
}

}  // namespace orvena::platform
