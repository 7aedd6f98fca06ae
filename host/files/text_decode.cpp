#include "files/text_decode.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/text.h"

namespace orvena::files {

using encoding::Encoding;

namespace {

constexpr char32_t kReplacement = 0xFFFD;

inline char* put_utf8(char* o, char32_t cp) {
  if (cp < 0x80) {
    *o++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *o++ = static_cast<char>(0xC0 | (cp >> 6));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *o++ = static_cast<char>(0xE0 | (cp >> 12));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *o++ = static_cast<char>(0xF0 | (cp >> 18));
    *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *o++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return o;
}

void append_utf8(std::string& out, char32_t cp) {
  char buf[4];
  out.append(buf, static_cast<size_t>(put_utf8(buf, cp) - buf));
}

std::string decode_single_byte(const char16_t* high, std::string_view in) {
  // Every byte's UTF-8 form packed in one word: the bytes low first, their count in the top
  // byte. Each input byte then costs one load, one unaligned store and one add, with no
  // branch on the text (Vietnamese text switches between ASCII and the high half constantly).
  static_assert(std::endian::native == std::endian::little);
  uint32_t form[256];
  for (uint32_t b = 0; b < 0x80; ++b) form[b] = b | 1u << 24;
  for (uint32_t b = 0x80; b < 0x100; ++b) {
    char buf[4];
    auto n = static_cast<uint32_t>(put_utf8(buf, high[b - 0x80]) - buf);
    uint32_t w = n << 24;
    for (uint32_t k = 0; k < n; ++k)
      w |= static_cast<uint32_t>(static_cast<unsigned char>(buf[k])) << (8 * k);
    form[b] = w;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const auto* end = p + in.size();
  size_t size = 0;
  for (const auto* q = p; q < end; ++q) size += form[*q] >> 24;
  // Each store writes four bytes; the last may reach three bytes past the text.
  std::string out(size + 3, '\0');
  char* o = out.data();
  for (; p < end; ++p) {
    uint32_t w = form[*p];
    std::memcpy(o, &w, 4);  // little-endian: the UTF-8 bytes land in order
    o += w >> 24;
  }
  out.resize(size);
  return out;
}

// The Standard's UTF-16 decoder, run to the end of the input.
std::string decode_utf16(std::string_view in, bool big_endian) {
  std::string out;
  out.reserve(in.size() + in.size() / 2 + 3);
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  size_t i = 0;
  int lead_surrogate = -1;
  while (i + 1 < in.size()) {
    char32_t unit = big_endian ? (b[i] << 8 | b[i + 1]) : (b[i + 1] << 8 | b[i]);
    i += 2;
    if (lead_surrogate >= 0) {
      char32_t lead = static_cast<char32_t>(lead_surrogate);
      lead_surrogate = -1;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        append_utf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      // The unit after an unpaired lead surrogate is decoded on its own.
      append_utf8(out, kReplacement);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = static_cast<int>(unit);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      append_utf8(out, unit);
    }
  }
  // A final odd byte and a pending lead surrogate together make one error.
  if (lead_surrogate >= 0 || i < in.size()) append_utf8(out, kReplacement);
  return out;
}

std::string decode_replacement(std::string_view in) {
  // The replacement decoder turns any input into one U+FFFD.
  return in.empty() ? std::string() : std::string("\xEF\xBF\xBD");
}

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

const char* icu_name(Encoding enc) {
  switch (enc) {
    case Encoding::Gbk:  // the Standard decodes gbk with the gb18030 decoder
    case Encoding::Gb18030:
      return "gb18030";
    case Encoding::Big5:
      return "Big5-HKSCS";
    case Encoding::EucJp:
      return "EUC-JP";
    case Encoding::Iso2022Jp:
      return "ISO-2022-JP";
    case Encoding::ShiftJis:
      return "windows-31j";
    case Encoding::EucKr:
      return "windows-949";
    default:
      return nullptr;
  }
}

std::string decode_with_icu(const char* name, std::string_view in) {
  if (!name) return decode(Encoding::Windows1252, in);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterClose> conv(ucnv_open(name, &status));
  if (U_FAILURE(status) || !conv) return decode(Encoding::Windows1252, in);
  // The default callback substitutes U+FFFD for malformed and unmapped input.
  std::string out;
  out.reserve(in.size() * 3 / 2);
  UChar buf[16384];
  const char* src = in.data();
  const char* src_end = in.data() + in.size();
  char16_t carried = 0;  // a lead surrogate held back from the previous chunk
  for (;;) {
    UChar* target = buf;
    if (carried) *target++ = carried;
    carried = 0;
    status = U_ZERO_ERROR;
    ucnv_toUnicode(conv.get(), &target, buf + std::size(buf), &src, src_end, nullptr, true,
                   &status);
    bool more = status == U_BUFFER_OVERFLOW_ERROR;
    if (U_FAILURE(status) && !more) break;
    size_t n = static_cast<size_t>(target - buf);
    if (more && n > 0 && U16_IS_LEAD(buf[n - 1])) carried = buf[--n];
    for (size_t k = 0; k < n;) {
      char32_t cp = buf[k++];
      if (U16_IS_LEAD(cp) && k < n && U16_IS_TRAIL(buf[k])) {
        cp = U16_GET_SUPPLEMENTARY(cp, buf[k]);
        ++k;
      } else if (U16_IS_SURROGATE(cp)) {
        cp = kReplacement;
      }
      append_utf8(out, cp);
    }
    if (!more) break;
  }
  return out;
}

bool is_ascii_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// What the charset detector may name and be believed: encodings of non-Latin scripts, where
// the caller's Latin fallback can only give mojibake. Its Latin answers are never taken, so
// Western and Vietnamese files decode with the fallback as they always did. The names are
// ICU's and are Encoding Standard labels as well.
constexpr std::string_view kNonLatin[] = {
    "windows-1251", "ISO-8859-5",   "KOI8-R",       "windows-1256", "ISO-8859-6",
    "ISO-8859-7",   "windows-1253", "windows-1255", "ISO-8859-8",   "ISO-8859-8-I",
    "Shift_JIS",    "EUC-JP",       "GB18030",      "Big5",         "EUC-KR"};

// Below this the detector is guessing. Its answers for real Cyrillic, Greek and Arabic text
// score from about 20 up (Persian, which its Arabic model knows less well, from about 19),
// while for Western and Vietnamese text it gives non-Latin answers no more than 10.
constexpr int32_t kMinConfidence = 15;
// A few words in another script are no evidence: with fewer bytes outside ASCII than this,
// the caller's fallback decides.
constexpr size_t kMinNonAscii = 32;
// The detector's verdict settles within the first few thousand characters, and it costs
// about as much as decoding a whole 5 MB file: it sees only the start of the file.
constexpr size_t kDetectBytes = 16 * 1024;

struct DetectorClose {
  void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};

bool names_non_latin(std::string_view name) {
  return std::find(std::begin(kNonLatin), std::end(kNonLatin), name) != std::end(kNonLatin);
}

// The detector says ISO-8859-7 for Greek unless it sees punctuation at 80-9F (control codes
// in ISO-8859-7), but most Greek subtitles are windows-1253, which also has capital alpha
// with tonos at A2 where ISO-8859-7 has it at B6.
Encoding greek_flavour(std::string_view bytes) {
  size_t a2 = 0;
  size_t b6 = 0;
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c <= 0x9F) return Encoding::Windows1253;
    a2 += c == 0xA2;
    b6 += c == 0xB6;
  }
  return a2 > b6 ? Encoding::Windows1253 : Encoding::Iso8859_7;
}

struct Decoded {
  std::string text;
  size_t replaced = 0;   // U+FFFD in the text
  size_t non_ascii = 0;  // code points above U+007F
};

Decoded decode_counting(Encoding enc, std::string_view bytes) {
  Decoded d{decode(enc, bytes)};
  const auto* p = reinterpret_cast<const unsigned char*>(d.text.data());
  size_t n = d.text.size();
  for (size_t i = 0; i < n; ++i) {
    if (p[i] < 0x80 || (p[i] & 0xC0) == 0x80) continue;
    ++d.non_ascii;
    if (p[i] == 0xEF && i + 2 < n && p[i + 1] == 0xBF && p[i + 2] == 0xBD) ++d.replaced;
  }
  return d;
}

// The text of a file in a non-Latin legacy encoding, when the detector is sure of one: its
// best answer that clears kMinConfidence must name such an encoding. Several such answers are
// told apart by decoding: Persian, say, also scores as Hebrew, but its commonest letters are
// holes in the Hebrew tables. A decoding that still has holes in more than one character in a
// hundred is not believed.
std::optional<std::string> decode_detected(std::string_view bytes) {
  size_t non_ascii = 0;
  for (unsigned char c : bytes) {
    if (c >= 0x80 && ++non_ascii >= kMinNonAscii) break;
  }
  if (non_ascii < kMinNonAscii) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, DetectorClose> detector(ucsdet_open(&status));
  if (U_FAILURE(status)) return std::nullopt;
  auto sample = bytes.substr(0, kDetectBytes);
  ucsdet_setText(detector.get(), sample.data(), static_cast<int32_t>(sample.size()), &status);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &count, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<Encoding> candidates;
  for (int32_t k = 0; k < count; ++k) {
    int32_t confidence = ucsdet_getConfidence(matches[k], &status);
    const char* name = ucsdet_getName(matches[k], &status);
    if (U_FAILURE(status) || !name || confidence < kMinConfidence) break;  // best first
    if (!names_non_latin(name)) {
      if (candidates.empty()) return std::nullopt;
      continue;
    }
    auto enc = encoding_for_label(name);
    if (!enc) continue;
    if (*enc == Encoding::Iso8859_7) enc = greek_flavour(bytes);
    if (std::find(candidates.begin(), candidates.end(), *enc) == candidates.end())
      candidates.push_back(*enc);
  }
  std::optional<Decoded> best;
  for (auto enc : candidates) {
    auto d = decode_counting(enc, bytes);
    if (!best || d.replaced < best->replaced) best = std::move(d);
    if (best->replaced == 0) break;
  }
  if (!best || best->replaced * 100 > best->non_ascii) return std::nullopt;
  return std::move(best->text);
}

}  // namespace

std::optional<Encoding> encoding_for_label(std::string_view label) {
  while (!label.empty() && is_ascii_space(label.front())) label.remove_prefix(1);
  while (!label.empty() && is_ascii_space(label.back())) label.remove_suffix(1);
  if (label.empty() || label.size() > 32) return std::nullopt;
  std::string lower(label);
  for (auto& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto* begin = std::begin(encoding::kLabels);
  const auto* end = std::end(encoding::kLabels);
  const auto* it = std::lower_bound(
      begin, end, lower,
      [](const encoding::Label& l, const std::string& s) { return l.label < std::string_view(s); });
  if (it == end || it->label != lower) return std::nullopt;
  return it->encoding;
}

std::string decode(Encoding enc, std::string_view bytes) {
  auto index = static_cast<size_t>(enc);
  if (index < encoding::kSingleByteCount)
    return decode_single_byte(encoding::kSingleByteHigh[index], bytes);
  switch (enc) {
    case Encoding::Utf8:
      return text::sanitize_utf8(bytes);
    case Encoding::Utf16le:
      return decode_utf16(bytes, false);
    case Encoding::Utf16be:
      return decode_utf16(bytes, true);
    case Encoding::Replacement:
      return decode_replacement(bytes);
    default:
      break;
  }
  return decode_with_icu(icu_name(enc), bytes);
}

std::string decode_subtitle_bytes(std::string_view bytes, std::string_view fallback_label) {
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return text::sanitize_utf8(bytes.substr(3));
  if (starts("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
  if (starts("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
  if (text::is_valid_utf8(bytes)) return std::string(bytes);
  if (auto detected = decode_detected(bytes)) return std::move(*detected);
  return decode(encoding_for_label(fallback_label).value_or(Encoding::Windows1252), bytes);
}

}  // namespace orvena::files
