#pragma once
// Text decoding after the WHATWG Encoding Standard: labels, the UTF-8, UTF-16 and single-byte
// decoders with replacement. Pure functions on bytes in memory; any thread.
#include <optional>
#include <string>
#include <string_view>

#include "files/encoding_tables.h"

namespace orvena::files {

// The encoding a label names (ASCII case ignored, surrounding ASCII white space trimmed).
std::optional<encoding::Encoding> encoding_for_label(std::string_view label);

// Decodes `bytes` as `enc` to UTF-8, every malformed sequence becoming U+FFFD; no byte-order
// mark is sniffed or removed. The Chinese, Japanese and Korean multi-byte encodings go through
// ICU's converters of the same names, which follow the Standard's tables closely but not to the
// byte; everything else is exact to the Standard.
std::string decode(encoding::Encoding enc, std::string_view bytes);

// How a subtitle file's bytes become text: byte-order mark, then strict UTF-8, then a legacy
// encoding of a non-Latin script when a charset detector is confident of one, then the
// encoding `fallback_label` names, then windows-1252.
std::string decode_subtitle_bytes(std::string_view bytes, std::string_view fallback_label);

}  // namespace orvena::files
