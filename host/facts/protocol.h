#pragma once
// The few bytes between the program and its media helper. Every message is one frame: a 4-byte
// little-endian length, then that many bytes. A request starts with its kind letter; the path
// travels as raw bytes, since a file name need not be UTF-8. An answer starts with 'O' (then the
// result: facts as JSON text, a subtitle as ASS text, a thumbnail as its duration in
// milliseconds, 4 bytes little-endian, followed by the JPEG, a repair as an extension, attached
// fonts as JSON text) or 'E' (then the reason).
#include <cstdint>
#include <string>
#include <string_view>

namespace orvena::facts::protocol {

inline constexpr char kFacts = 'F';      // + path
inline constexpr char kSubtitle = 'S';   // + 4-byte little-endian stream index + path
inline constexpr char kThumbnail = 'T';  // + path
// + 4-byte little-endian length of the output path + the output path (a new file the helper
// creates) + the input path; answered with the output's file name extension.
inline constexpr char kRepair = 'R';
// + 4-byte per-font and 4-byte total limit in bytes + 4-byte length of the output folder + the
// folder (existing) + the input path; answered with the JSON of extract_attached_fonts.
inline constexpr char kAttachedFonts = 'N';
// Only a helper started with kTestHooksFlag obeys these two; the tests use them to prove that a
// crashing or hanging helper costs one request, never the program.
inline constexpr char kTestAbort = 'A';
inline constexpr char kTestHang = 'H';
inline constexpr const char* kTestHooksFlag = "--test-hooks";

inline constexpr char kOk = 'O';
inline constexpr char kError = 'E';

// Larger files are not repaired: a repair is for a damaged download, not for every film.
inline constexpr uint64_t kMaxRepairInput = uint64_t{2} << 30;

inline constexpr uint32_t kMaxRequest = 1 << 20;
// A subtitle script of a feature film is a few hundred KiB; this leaves room for the outliers.
inline constexpr uint32_t kMaxAnswer = 64u << 20;

inline std::string put_u32(uint32_t v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xff);
  return b;
}

inline uint32_t get_u32(const void* p) {
  auto* b = static_cast<const unsigned char*>(p);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

inline std::string frame(std::string_view body) {
  return put_u32(static_cast<uint32_t>(body.size())) + std::string(body);
}

}  // namespace orvena::facts::protocol
