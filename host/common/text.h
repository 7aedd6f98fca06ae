#pragma once
// Text helpers shared by the host subsystems. All strings are UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvena::text {

// Full Unicode lower-casing (special casings included, locale-independent).
std::string to_lower_full(std::string_view utf8);

// Forward slashes become backslashes; letter case is kept, because file names here are
// case-sensitive: Movie.mp4 and movie.mp4 are two files with two keys. Keys compare paths and
// name media and thumbnails.
std::string path_key(std::string_view path);

// 64-bit FNV-1a of the text's UTF-8 bytes as given, as 16 lower-case hexadecimal digits.
std::string fnv1a_text_id(std::string_view text);

// Last component after trailing slashes and backslashes are removed.
std::string base_name(std::string_view path);

// Lower-cased characters after the last dot, or empty.
std::string extension(std::string_view path);

// Name without its last ".xyz" suffix (at least one character after the dot).
std::string name_without_extension(std::string_view name);

// Replaces every malformed UTF-8 sequence with U+FFFD (WHATWG "maximal subpart" rule).
std::string sanitize_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence that starts at byte `i` (i < bytes.size()), or 0
// when the bytes there are not one.
size_t utf8_sequence_at(std::string_view bytes, size_t i);

}  // namespace orvena::text
