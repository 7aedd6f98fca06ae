// find_subtitles, read_subtitle and the text decoders behind it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "files/files.h"
#include "files/text_decode.h"
#include "test_support.h"

namespace orvena::files {
namespace {

using encoding::Encoding;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FindSubtitlesTest : public ::testing::Test {
 protected:
  void touch(const std::string& rel) {
    std::string p = tmp / rel;
    test::make_dirs(std::filesystem::path(p).parent_path());
    test::write_file(p, "1\n");
  }
  std::vector<std::string> found(const std::string& video) {
    std::vector<std::string> out;
    for (const auto& s : find_subtitles(video)) {
      EXPECT_EQ(std::filesystem::path(s.path).filename().string(), s.name);
      out.push_back(s.path.substr(tmp.path().size() + 1));
    }
    return out;
  }
  TempDir tmp;
};

TEST_F(FindSubtitlesTest, SubtitleFoldersAndOrder) {
  touch("v/Movie.mkv");
  touch("v/Movie.srt");
  touch("v/Subs/movie.en.SRT");
  touch("v/Subs/sub/movie.nested.srt");  // only the video's own folder is searched for folders
  touch("v/subtitles/Other.srt");
  touch("v/notsubs/movie.x.srt");
  EXPECT_THAT(found(tmp / "v/Movie.mkv"), ElementsAre("v/Subs/movie.en.SRT", "v/Movie.srt"));
  auto json = to_json(find_subtitles(tmp / "v/Movie.mkv")[0]).dump();
  EXPECT_EQ(json, "{\"path\":\"" + (tmp / "v/Subs/movie.en.SRT") + "\",\"name\":\"movie.en.SRT\"}");
}

TEST_F(FindSubtitlesTest, PrefixMatchOnLowerCasedNames) {
  for (const char* f :
       {"v/Movie.srt", "v/movie.en.srt", "v/MOVIE_forced.ass", "v/Movie 2 trailer.vtt", "v/m.srt",
        "v/Film.srt", "v/Movie.txt", "v/Movie.SSA", "v/.srt"}) {
    touch(f);
  }
  test::make_dirs(tmp / "v/Movie.folder.srt");  // a folder, not a file
  EXPECT_THAT(found(tmp / "v/Movie.mkv"),
              ElementsAre("v/Movie 2 trailer.vtt", "v/movie.en.srt", "v/Movie.srt", "v/Movie.SSA",
                          "v/MOVIE_forced.ass"));
}

TEST_F(FindSubtitlesTest, EqualKeysKeepTheVideoFolderFirst) {
  touch("v/movie.srt");
  touch("v/SUBTITLE/Movie.srt");
  touch("v/subtitle/Movie.srt.srt");  // a proper prefix sorts first
  EXPECT_THAT(found(tmp / "v/Movie.mp4"),
              ElementsAre("v/movie.srt", "v/SUBTITLE/Movie.srt", "v/subtitle/Movie.srt.srt"));
}

TEST_F(FindSubtitlesTest, FullCaseMappingAndUnusualNames) {
  touch("u/\xC3\x89T\xC3\x89.mkv");     // ÉTÉ
  touch("u/\xC3\xA9t\xC3\xA9.fr.srt");  // été.fr.srt
  touch("u/ete.srt");                   // no accents: no match
  touch("t/\xC4\xB0stanbul.mkv");       // İstanbul: lower-cases to i + U+0307
  touch("t/i\xCC\x87stanbul.srt");      // matches
  touch("t/istanbul.srt");              // does not
  touch("n/Clip.\xFF.srt");             // not UTF-8
  EXPECT_THAT(found(tmp / "u/\xC3\x89T\xC3\x89.mkv"), ElementsAre("u/\xC3\xA9t\xC3\xA9.fr.srt"));
  EXPECT_THAT(found(tmp / "t/\xC4\xB0stanbul.mkv"), ElementsAre("t/i\xCC\x87stanbul.srt"));
  auto subs = find_subtitles(tmp / "n/clip.mkv");
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].name, "Clip.\xEF\xBF\xBD.srt");
}

TEST_F(FindSubtitlesTest, LinksAndMissingPieces) {
  touch("real/show.srt");
  touch("v/show.mkv");
  ASSERT_EQ(::symlink((tmp / "real").c_str(), (tmp / "v/subs").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "real/show.srt").c_str(), (tmp / "v/show.linked.srt").c_str()), 0);
  EXPECT_THAT(found(tmp / "v/show.mkv"), ElementsAre("v/show.linked.srt", "v/subs/show.srt"));
  // The video itself need not exist; its folder must.
  EXPECT_THAT(found(tmp / "v/show.gone.mkv"), IsEmpty());
  EXPECT_THAT(found(tmp / "v/sho"), ElementsAre("v/show.linked.srt", "v/subs/show.srt"));
  EXPECT_THAT(find_subtitles(tmp / "missing/show.mkv"), IsEmpty());
  EXPECT_THAT(find_subtitles("show.mkv"), IsEmpty());
  EXPECT_THAT(find_subtitles("/"), IsEmpty());
  // No file name: an empty stem matches every subtitle file of the parent folder.
  EXPECT_THAT(found(tmp / "v/subs/.."), ElementsAre("v/subs/show.srt"));
}

// --- read_subtitle ---------------------------------------------------------------------------

TEST(ReadSubtitleTest, EncodingChoice) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string fallback;
    std::string expected;
  };
  const std::string viet_1258 = "Vi\xEA\xF2t Nam";  // ê + combining dot below
  const Case cases[] = {
      {"UTF-8 mark removed", "\xEF\xBB\xBFh\xC3\xA9", "windows-1252", "h\xC3\xA9"},
      {"UTF-8 mark, malformed rest",
       "\xEF\xBB\xBF"
       "a\xC3(b\xE2\x82",
       "windows-1258", "a\xEF\xBF\xBD(b\xEF\xBF\xBD"},
      {"only a UTF-8 mark", "\xEF\xBB\xBF", "windows-1252", ""},
      {"UTF-16LE mark", std::string("\xFF\xFEh\0\xE9\0", 6), "windows-1252", "h\xC3\xA9"},
      {"UTF-16LE odd final byte", std::string("\xFF\xFEh\0i\0!", 7), "windows-1252",
       "hi\xEF\xBF\xBD"},
      {"UTF-16LE pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "", "\xF0\x9F\x98\x80"},
      {"UTF-16BE mark", std::string("\xFE\xFF\0h\xD8\x00", 6), "windows-1252", "h\xEF\xBF\xBD"},
      {"two marks: the second is text", "\xEF\xBB\xBF\xEF\xBB\xBFx", "windows-1252",
       "\xEF\xBB\xBFx"},
      {"valid UTF-8 whatever the fallback", "caf\xC3\xA9", "windows-1258", "caf\xC3\xA9"},
      {"ASCII as it is", "1\n00:00:01,000 --> 00:00:02,000\nHi\n", "shift_jis",
       "1\n00:00:01,000 --> 00:00:02,000\nHi\n"},
      {"Vietnamese", viet_1258, "windows-1258", "Vi\xC3\xAA\xCC\xA3t Nam"},
      {"same bytes as Western", viet_1258, "windows-1252", "Vi\xC3\xAA\xC3\xB2t Nam"},
      {"label case and white space", viet_1258, " \tWINDOWS-1258\r\n", "Vi\xC3\xAA\xCC\xA3t Nam"},
      {"unknown label", "\x80", "klingon", "\xE2\x82\xAC"},
      {"empty label", "\x80", "", "\xE2\x82\xAC"},
      {"latin1 is windows-1252", "\x80\x81", "latin1", "\xE2\x82\xAC\xC2\x81"},
      {"overlong UTF-8 is not UTF-8", "\xC0\xAF", "windows-1252", "\xC3\x80\xC2\xAF"},
      {"surrogate in UTF-8 is not UTF-8", "\xED\xA0\x80", "windows-1252",
       "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"utf-8 label repairs",
       "a\xFF"
       "b",
       "utf8",
       "a\xEF\xBF\xBD"
       "b"},
      {"utf-16 label means LE", std::string("h\0\xFF", 3), "utf-16", "h\xEF\xBF\xBD"},
      {"replacement encoding", "\x1B$)C\x0E\xFF", "iso-2022-kr", "\xEF\xBF\xBD"},
      {"x-user-defined", "\x80\xFF", "x-user-defined", "\xEF\x9E\x80\xEF\x9F\xBF"},
      {"Shift_JIS", "\x82\xA0\x82\xA2", "sjis", "\xE3\x81\x82\xE3\x81\x84"},
      {"GBK", "\xC4\xE3\xBA\xC3", "gb2312", "\xE4\xBD\xA0\xE5\xA5\xBD"},
      {"EUC-KR", "\xC7\xD1\xB1\xB9", "korean", "\xED\x95\x9C\xEA\xB5\xAD"},
      {"Big5", "\xA4\xA4\xA4\xE5", "big5", "\xE4\xB8\xAD\xE6\x96\x87"},
      {"EUC-JP", "\xA4\xA2", "euc-jp", "\xE3\x81\x82"},
      {"empty file", "", "windows-1258", ""},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    std::string path = tmp / "s.srt";
    test::write_file(path, c.bytes);
    auto r = read_subtitle(path, c.fallback);
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(*r, c.expected) << c.what;
  }
}

TEST(ReadSubtitleTest, ReadFailuresReject) {
  TempDir tmp;
  auto missing = read_subtitle(tmp / "none.srt", "windows-1252");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "No such file or directory");
  auto folder = read_subtitle(tmp.path(), "windows-1252");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error().message, "Is a directory");
  EXPECT_FALSE(read_subtitle("/dev/zero", "windows-1252").ok());  // never read without end
}

// --- decoders ---------------------------------------------------------------------------------

std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// Checked by hand against the Standard's index-windows-1252.txt and index-windows-1258.txt.
// Bytes 0xA0-0xFF of windows-1252 are their own code points.
constexpr char16_t kWindows1252_80_9F[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
constexpr char16_t kWindows1258_80_FF[128] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x008A, 0x2039,
    0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x009A, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x00D1, 0x0309, 0x00D3,
    0x00D4, 0x01A0, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x0301, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4, 0x01A1, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF};

TEST(DecodeTest, Windows1252AndWindows1258EveryHighByte) {
  for (int b = 0x80; b <= 0xFF; ++b) {
    std::string in(1, static_cast<char>(b));
    char16_t want1252 = b < 0xA0 ? kWindows1252_80_9F[b - 0x80] : static_cast<char16_t>(b);
    EXPECT_EQ(decode(Encoding::Windows1252, in), utf8(want1252)) << "windows-1252 byte " << b;
    EXPECT_EQ(decode(Encoding::Windows1258, in), utf8(kWindows1258_80_FF[b - 0x80]))
        << "windows-1258 byte " << b;
    // The generated tables hold the same.
    EXPECT_EQ(encoding::kSingleByteHigh[static_cast<size_t>(Encoding::Windows1252)][b - 0x80],
              want1252);
    EXPECT_EQ(encoding::kSingleByteHigh[static_cast<size_t>(Encoding::Windows1258)][b - 0x80],
              kWindows1258_80_FF[b - 0x80]);
  }
}

TEST(DecodeTest, EverySingleByteEncodingFollowsItsTable) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (size_t e = 0; e < encoding::kSingleByteCount; ++e) {
    std::string expected;
    for (int b = 0; b < 0x80; ++b) expected += static_cast<char>(b);
    for (int b = 0x80; b < 0x100; ++b) expected += utf8(encoding::kSingleByteHigh[e][b - 0x80]);
    EXPECT_EQ(decode(static_cast<Encoding>(e), all), expected) << encoding::kEncodingNames[e];
  }
  // Bytes an index leaves out are errors: U+FFFD.
  EXPECT_EQ(decode(Encoding::Windows874, "\xDB"), "\xEF\xBF\xBD");
  EXPECT_EQ(decode(Encoding::Windows1253, "\xAA"), "\xEF\xBF\xBD");
  EXPECT_EQ(decode(Encoding::Iso8859_3, "\xA5"), "\xEF\xBF\xBD");
}

TEST(DecodeTest, StandardVectors) {
  struct Vector {
    Encoding enc;
    std::string_view in;
    std::string_view out;
  };
  const Vector vectors[] = {
#include "decode_vectors.inc"
  };
  for (const auto& v : vectors) {
    EXPECT_EQ(decode(v.enc, v.in), v.out) << encoding::kEncodingNames[static_cast<size_t>(v.enc)]
                                          << " input of " << v.in.size() << " bytes";
  }
}

TEST(DecodeTest, Utf16EdgeCases) {
  struct Case {
    std::string in;
    std::string le;
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"", ""},
      {"A", fffd},                         // lone byte
      {std::string("\x00\xD8", 2), fffd},  // lead surrogate at the end
      {std::string("\x00\xD8"
                   "A",
                   3),
       fffd},  // lead surrogate and an odd byte: one error
      {std::string("\x00\xD8"
                   "A\0",
                   4),
       fffd + "A"},  // unpaired lead, next unit kept
      {std::string("\x00\xDC"
                   "A\0",
                   4),
       fffd + "A"},  // lone trail
      {std::string("\x00\xD8\x00\xD8\x00\xDC", 6), fffd + "\xF0\x90\x80\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(Encoding::Utf16le, c.in), c.le);
}

TEST(DecodeTest, Labels) {
  for (const auto& l : encoding::kLabels)
    EXPECT_EQ(encoding_for_label(l.label), l.encoding) << l.label;
  struct Case {
    const char* label;
    std::optional<Encoding> expected;
  };
  const Case cases[] = {
      {"ascii", Encoding::Windows1252},
      {"ISO-8859-1", Encoding::Windows1252},
      {"iso-8859-9", Encoding::Windows1254},
      {"tis-620", Encoding::Windows874},
      {"utf-16", Encoding::Utf16le},
      {"UNICODEFFFE", Encoding::Utf16be},
      {"\f\n\r\t utf8 ", Encoding::Utf8},
      {"gb2312", Encoding::Gbk},
      {"x-cp1258", Encoding::Windows1258},
      {"hz-gb-2312", Encoding::Replacement},
      {"\vutf-8", std::nullopt},
      {"utf-8\xC2\xA0", std::nullopt},
      {"", std::nullopt},
      {"utf-7", std::nullopt},
      {"windows-1258x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(encoding_for_label(c.label), c.expected) << c.label;
  EXPECT_EQ(encoding::kLabelCount, 228u);
}

}  // namespace
}  // namespace orvena::files
