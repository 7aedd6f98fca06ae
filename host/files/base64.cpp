/*
 * Decodes Base64 text into bytes, or returns an Error that describes the first problem met. A
 * table built at compile time maps each character to its 6-bit value; decode_base64 gathers four
 * of these into 24 bits and takes up to three bytes out of them.
 */
#include "files/base64.h"

#include <array>
#include <cstdint>

namespace orvena::files {
namespace {

constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> make_values() {
  std::array<uint8_t, 256> v{};
  for (auto& x : v) x = kInvalid;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (uint8_t i = 0; i < 64; ++i) v[static_cast<unsigned char>(alphabet[i])] = i;
  return v;
}
constexpr auto kValues = make_values();

Error bad_symbol(size_t offset) {
  return make_error("invalid Base64: unexpected character at offset " + std::to_string(offset));
}

}  // namespace

Result<std::string> decode_base64(std::string_view text) {
  // RFC 4648 section 4: whole quanta of four characters, the last one padded with "=".
  if (text.size() % 4 != 0) return make_error("invalid Base64: the length is not a multiple of 4");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  // Empty text skips the loop and decodes to an empty string.
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    size_t pad = 0;
    if (last) pad = s[i + 3] == '=' ? (s[i + 2] == '=' ? 2 : 1) : 0;
    uint32_t quantum = 0;
    for (size_t k = 0; k < 4 - pad; ++k) {
      // "=" has no value in the table, so padding in the wrong place is reported as a bad symbol;
      // "A===" fails at offset 1.
      uint8_t v = kValues[s[i + k]];
      if (v == kInvalid) return bad_symbol(i + k);
      quantum = quantum << 6 | v;
    }
    // Moves a short quantum to where a full one would be: "TQ==" gives 19 and 16, or 0x4D0, which
    // becomes 0x4D0000 and yields the byte 0x4D, "M".
    quantum <<= 6 * pad;
    // Section 3.5: the bits a padded quantum does not use must be zero.
    if ((pad == 1 && (quantum & 0xFF)) || (pad == 2 && (quantum & 0xFFFF))) {
      return make_error("invalid Base64: non-zero bits after the last byte at offset " +
                        std::to_string(i + 3 - pad));
    }
    out.push_back(static_cast<char>(quantum >> 16));
    if (pad < 2) out.push_back(static_cast<char>(quantum >> 8 & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(quantum & 0xFF));
  }
  return out;
}

}  // namespace orvena::files
