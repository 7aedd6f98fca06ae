/*
 * Pins down the exact output of the text helpers, mostly through tables of inputs and expected
 * results. The rows concentrate on the edges: empty text, trailing separators, dots in odd places,
 * letter case beyond ASCII and broken byte sequences.
 */
#include "common/text.h"

#include <gtest/gtest.h>

using namespace orvena::text;

TEST(Text, PathKeyFoldsSlashesAndKeepsLetterCase) {
  struct Case {
    const char* in;
    const char* key;
  } cases[] = {
      {"/Home/Me/Movie.MP4", "\\Home\\Me\\Movie.MP4"},
      {"/home/me/movie.mp4", "\\home\\me\\movie.mp4"},
      {"C:/Videos/ÉTÉ.mkv", "C:\\Videos\\ÉTÉ.mkv"},
      {"a\\b/c", "a\\b\\c"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(path_key(c.in), c.key) << c.in;
}

TEST(Text, Fnv1aTextIdHashesTheTextAsGiven) {
  // With no bytes to mix in, the result is the FNV-1a starting value itself.
  EXPECT_EQ(fnv1a_text_id(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a_text_id("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(fnv1a_text_id("A"), "af63fc4c860222ec");
  // Two files whose names differ only in case get two ids.
  EXPECT_NE(fnv1a_text_id(path_key("/v/Movie.mp4")), fnv1a_text_id(path_key("/v/movie.mp4")));
}

TEST(Text, FullLowerCaseInTheRootLocale) {
  EXPECT_EQ(to_lower_full("ÉTÉ.MKV"), "été.mkv");
  // Full case mapping: dotted capital I gains a combining dot, whatever the user's language.
  EXPECT_EQ(to_lower_full("İstanbul"), "i\xCC\x87stanbul");
}

TEST(Text, NamesAndExtensions) {
  // In "/a.dir/file" the only dot belongs to a folder, so there is no extension; in "name."
  // nothing follows the dot, so it stays part of the name.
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
  // A leading dot is treated like any other last dot, which leaves an empty name.
  EXPECT_EQ(name_without_extension(".hidden"), "");
  EXPECT_EQ(name_without_extension("noext"), "noext");
  EXPECT_EQ(name_without_extension("dot."), "dot.");
}

TEST(Text, MalformedUtf8BecomesReplacementCharacters) {
  // Some literals below are split in two because a "b" straight after \xFF or \xBD would be read
  // as one more hexadecimal digit of the escape.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"ok", "ok"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated sequence: one U+FFFD
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: three
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sanitize_utf8(c.in), c.out);
    // Ties the two functions together: text is valid exactly when sanitizing leaves it unchanged.
    EXPECT_EQ(is_valid_utf8(c.in), c.in == c.out);
  }
}
