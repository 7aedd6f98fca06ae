// Subtitle decoding on arbitrary bytes: the first byte chooses the fallback label (or none),
// the rest is the file. Whatever comes in, the text that comes out is valid UTF-8, and a
// single-byte decoder gives exactly one character per byte.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "files/text_decode.h"

using namespace orvena;
using files::encoding::Encoding;

static size_t code_points(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t pick = data[0] % (files::encoding::kLabelCount + 1);
  std::string_view label =
      pick < files::encoding::kLabelCount ? files::encoding::kLabels[pick].label : "no such label";
  if (!text::is_valid_utf8(files::decode_subtitle_bytes(bytes, label))) std::abort();

  auto enc = static_cast<Encoding>(data[0] % files::encoding::kEncodingCount);
  std::string out = files::decode(enc, bytes);
  if (!text::is_valid_utf8(out)) std::abort();
  if (static_cast<size_t>(enc) < files::encoding::kSingleByteCount &&
      code_points(out) != bytes.size())
    std::abort();
  return 0;
}
