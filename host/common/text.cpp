/*
 * Lower-cases, hashes, splits and repairs UTF-8 text, treating paths purely as strings.
 * Validation, repair and the lookup of a single sequence all rest on utf8_step, so they agree on
 * what is well formed. to_lower_full repairs its input before ICU reads it, and extension returns
 * its result through to_lower_full.
 */
#include "common/text.h"

#include <unicode/casemap.h>
#include <unicode/errorcode.h>
#include <unicode/stringpiece.h>
#include <unicode/ucasemap.h>

#include <cstdio>

namespace orvena::text {

std::string to_lower_full(std::string_view utf8) {
  std::string clean = sanitize_utf8(utf8);
  bool ascii = true;
  for (unsigned char c : clean) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    for (auto& c : clean) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return clean;
  }
  // The root locale: lower-casing must not depend on the user's language (no Turkish dotless i).
  UErrorCode status = U_ZERO_ERROR;
  // The first call has no buffer and only measures. U_BUFFER_OVERFLOW_ERROR is its normal outcome,
  // and the length it returns may differ from that of the input.
  int32_t needed = icu::CaseMap::utf8ToLower(
      "", 0, clean.data(), static_cast<int32_t>(clean.size()), nullptr, 0, nullptr, status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return clean;
  std::string out(static_cast<size_t>(needed), '\0');
  // ICU does nothing when the status passed in already holds a failure, so the overflow from the
  // measuring call must be cleared.
  status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, clean.data(), static_cast<int32_t>(clean.size()), out.data(),
                            needed, nullptr, status);
  if (U_FAILURE(status)) return clean;
  return out;
}

std::string path_key(std::string_view path) {
  std::string s(path);
  for (auto& c : s) {
    if (c == '/') c = '\\';
  }
  return s;
}

std::string fnv1a_text_id(std::string_view text) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    // XOR before multiply is what makes this FNV-1a; swapping the steps would change the ids. The
    // product wraps modulo 2^64.
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

static bool is_sep(char c) { return c == '/' || c == '\\'; }

std::string base_name(std::string_view path) {
  // For "/a/b/" `end` goes from 5 to 4 and `start` from 4 to 3, which leaves "b". A path made only
  // of separators gives an empty string.
  size_t end = path.size();
  while (end > 0 && is_sep(path[end - 1])) --end;
  size_t start = end;
  while (start > 0 && !is_sep(path[start - 1])) --start;
  return std::string(path.substr(start, end - start));
}

std::string extension(std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= path.size()) return {};
  std::string_view ext = path.substr(dot + 1);
  // A separator after the last dot means that the dot belongs to a folder name.
  for (char c : ext) {
    if (c == '/' || c == '\\') return {};
  }
  return to_lower_full(ext);
}

std::string name_without_extension(std::string_view name) {
  // Expects a bare name, since separators are not looked at: "a.dir/file" would be cut to "a".
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return std::string(name);
  return std::string(name.substr(0, dot));
}

namespace {
// Length of a well-formed UTF-8 sequence starting at i, or the length of the maximal
// malformed subpart (at least 1) with ok=false.
size_t utf8_step(std::string_view s, size_t i, bool& ok) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  ok = true;
  if (c < 0x80) return 1;
  size_t need;
  // These bounds apply to the second byte only. The special cases below narrow them to shut out
  // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    ok = false;
    return 1;
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    // On failure k is the number of bytes that still fitted. E2 82 at the end of the text returns
    // 2 and is replaced once; ED A0 80 fails at k = 1, and its other two bytes are then rejected
    // singly, making three replacements.
    if (i + k >= s.size()) {
      ok = false;
      return k;
    }
    unsigned char d = b(i + k);
    unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
    if (d < l || d > h) {
      ok = false;
      return k;
    }
  }
  return need + 1;
}
}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  bool ok;
  for (size_t i = 0; i < bytes.size();) {
    i += utf8_step(bytes, i, ok);
    if (!ok) return false;
  }
  return true;
}

size_t utf8_sequence_at(std::string_view bytes, size_t i) {
  bool ok;
  size_t n = utf8_step(bytes, i, ok);
  return ok ? n : 0;
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  bool ok;
  for (size_t i = 0; i < bytes.size();) {
    size_t n = utf8_step(bytes, i, ok);
    if (ok) {
      out.append(bytes.substr(i, n));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += n;
  }
  return out;
}

}  // namespace orvena::text
