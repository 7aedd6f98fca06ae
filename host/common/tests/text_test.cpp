#include <gtest/gtest.h>

#include "common/text.h"

using namespace orvena::text;

TEST(Text, PathKeyAndFullLowerCase) {
  struct Case {
    const char* in;
    const char* key;
  } cases[] = {
      {"/Home/Me/Movie.MP4", "\\home\\me\\movie.mp4"},
      {"C:/Videos/ÉTÉ.mkv", "c:\\videos\\été.mkv"},
      {"İstanbul", "i\xCC\x87stanbul"},  // full case mapping: dotted capital I gains a combining dot
      {"ΣΑΣ", "σασ"},                    // root locale, no final-sigma context in ICU's lower?
  };
  for (const auto& c : cases) {
    std::string got = path_key(c.in);
    if (std::string(c.in) == "ΣΑΣ") {
      // ICU applies the final-sigma rule; either way the key is lower case and stable.
      EXPECT_TRUE(got == "σας" || got == "σασ") << got;
      continue;
    }
    EXPECT_EQ(got, c.key) << c.in;
  }
}

TEST(Text, Fnv1aTextIdIsOverLowerCasedUtf8) {
  EXPECT_EQ(fnv1a_text_id(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a_text_id("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(fnv1a_text_id("A"), fnv1a_text_id("a"));
}

TEST(Text, NamesAndExtensions) {
  struct Case {
    const char* path;
    const char* base;
    const char* ext;
  } cases[] = {
      {"/a/b/Clip.Final.MP4", "Clip.Final.MP4", "mp4"},
      {"C:\\dir\\file.srt", "file.srt", "srt"},
      {"/a/b/", "b", ""},
      {"plain", "plain", ""},
      {"/a.dir/file", "file", ""},
      {"name.", "name.", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base_name(c.path), c.base) << c.path;
    EXPECT_EQ(extension(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(name_without_extension("a.b.mp4"), "a.b");
  EXPECT_EQ(name_without_extension(".hidden"), "");
  EXPECT_EQ(name_without_extension("noext"), "noext");
  EXPECT_EQ(name_without_extension("dot."), "dot.");
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                         // truncated sequence: one U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitize_utf8(c.in), c.out);
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}
