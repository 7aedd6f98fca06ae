// The strict Base64 decoder accepts exactly the canonical encodings: anything it accepts
// encodes back to the same text, and the encoding of any bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/base64.h"

static std::string encode(std::string_view bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t q = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                 static_cast<uint8_t>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += alphabet[q >> s & 63];
  }
  if (size_t rest = bytes.size() - i) {
    uint32_t q = static_cast<uint8_t>(bytes[i]) << 16 |
                 (rest == 2 ? static_cast<uint8_t>(bytes[i + 1]) << 8 : 0);
    out += alphabet[q >> 18 & 63];
    out += alphabet[q >> 12 & 63];
    out += rest == 2 ? alphabet[q >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  auto decoded = orvena::files::decode_base64(in);
  if (decoded.ok() && encode(*decoded) != in) std::abort();
  auto back = orvena::files::decode_base64(encode(in));
  if (!back.ok() || *back != in) std::abort();
  return 0;
}
