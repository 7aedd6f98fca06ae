// Paths to the page and back: names that are not UTF-8 survive the trip byte for byte, and
// ordinary names are not touched.
#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "platform/platform.h"

namespace orvena::platform {
namespace {

// U+10FF00 + b in UTF-8, the escape of byte b.
std::string esc(unsigned char b) {
  const unsigned cp = 0x10FF00u + b;
  return {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
}

TEST(PagePaths, EscapedOnlyWhereNeeded) {
  struct Case {
    const char* what;
    std::string native;
    std::string page;
  } cases[] = {
      {"empty", "", ""},
      {"plain name", "/v/Movie 1.mp4", "/v/Movie 1.mp4"},
      {"valid UTF-8 of every length", "/v/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.mkv",
       "/v/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80.mkv"},
      {"U+FFFD in a real name stays itself", "/v/\xEF\xBF\xBD.mp4", "/v/\xEF\xBF\xBD.mp4"},
      {"Latin-1 name", "/v/caf\xE9/na\xEFve.mp4",
       "/v/caf" + esc(0xE9) + "/na" + esc(0xEF) + "ve.mp4"},
      {"truncated sequence: each byte escaped", "a\xE2\x82", "a" + esc(0xE2) + esc(0x82)},
      {"stray continuation and 0xFF", "\x80\xFF", esc(0x80) + esc(0xFF)},
      {"overlong form", "\xC0\xAF", esc(0xC0) + esc(0xAF)},
      {"encoded surrogate", "\xED\xA0\x80", esc(0xED) + esc(0xA0) + esc(0x80)},
      {"a bad byte before a good sequence", "\xE9\xC3\xA9", esc(0xE9) + "\xC3\xA9"},
      // A real name spelling an escape code point must not come back as the byte it stands for.
      {"name holding U+10FF80", "x\xF4\x8F\xBE\x80",
       "x" + esc(0xF4) + esc(0x8F) + esc(0xBE) + esc(0x80)},
      {"name holding U+10FFFF", "\xF4\x8F\xBF\xBF", esc(0xF4) + esc(0x8F) + esc(0xBF) + esc(0xBF)},
      {"U+10FF7F is below the escapes", "\xF4\x8F\xBD\xBF", "\xF4\x8F\xBD\xBF"},
      {"NUL is plain text", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = path_to_page(c.native);
    EXPECT_EQ(page, c.page);
    EXPECT_TRUE(text::is_valid_utf8(page));
    EXPECT_EQ(path_from_page(page), c.native);
  }
}

TEST(PagePaths, EveryShortByteStringComesBack) {
  // Every string of one and two bytes, and three-byte strings around the lead bytes that matter.
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string s(1, static_cast<char>(a));
      if (b >= 0) s += static_cast<char>(b);
      ASSERT_EQ(path_from_page(path_to_page(s)), s) << a << " " << b;
    }
  }
  for (int lead : {0xE0, 0xED, 0xEF, 0xF0, 0xF4})
    for (int b = 0x80; b < 0xC0; ++b)
      for (int c = 0; c < 256; ++c) {
        std::string s{static_cast<char>(lead), static_cast<char>(b), static_cast<char>(c)};
        ASSERT_EQ(path_from_page(path_to_page(s)), s) << lead << " " << b << " " << c;
      }
}

TEST(PagePaths, TextFromElsewhereComesBackAsIs) {
  struct Case {
    const char* what;
    std::string text;
    std::string native;
  } cases[] = {
      {"no escapes", "/home/a/\xC3\xA9.mp4", "/home/a/\xC3\xA9.mp4"},
      {"an escape among text", "a" + esc(0xE9) + "b",
       "a\xE9"
       "b"},
      {"an escape cut short at the end", "a\xF4\x8F\xBF", "a\xF4\x8F\xBF"},
      {"the lead bytes without a last byte in range", "\xF4\x8F\xBF\x41", "\xF4\x8F\xBF\x41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(path_from_page(c.text), c.native);
  }
}

}  // namespace
}  // namespace orvena::platform
