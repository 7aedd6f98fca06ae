// find_subtitles, read_subtitle and the text decoders behind it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <filesystem>

#include "files/files.h"
#include "files/text_decode.h"
#include "platform/platform.h"
#include "test_support.h"

namespace orvena::files {
namespace {

using encoding::Encoding;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test runs on a fresh fixture, so it builds its own tree under tmp with touch() and asks
// found() for the result. Expectations can then be written relative to tmp, wherever that folder
// lies.
class FindSubtitlesTest : public ::testing::Test {
 protected:
  // The content is immaterial here, since these tests compare names, paths and order. Parent
  // folders are made first, because a file cannot be created in a folder that does not exist.
  void touch(const std::string& rel) {
    std::string p = tmp / rel;
    test::make_dirs(std::filesystem::path(p).parent_path());
    test::write_file(p, "1\n");
  }
  // Returns the paths in the order find_subtitles gave them, so ElementsAre checks the sorting
  // too. The name check holds for UTF-8 names only: for other bytes, path and name replace them
  // differently, and such a test must call find_subtitles itself.
  std::vector<std::string> found(const std::string& video) {
    std::vector<std::string> out;
    for (const auto& s : find_subtitles(video)) {
      EXPECT_EQ(std::filesystem::path(s.path).filename().string(), s.name);
      // The extra 1 drops the slash after the folder, so tmp plus "/v/Movie.srt" becomes
      // "v/Movie.srt". This relies on every result starting with tmp's path.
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
  // Order comes from the lower-cased file name, not from the folder: "movie.en.srt" sorts before
  // "movie.srt" because 'e' precedes 's'. Other.srt lies in a recognised folder but lacks the
  // "movie" prefix.
  EXPECT_THAT(found(tmp / "v/Movie.mkv"), ElementsAre("v/Subs/movie.en.SRT", "v/Movie.srt"));
  auto json = to_json(find_subtitles(tmp / "v/Movie.mkv")[0]).dump();
  // The exact string pins the key order as well as the values. The name keeps its upper-case
  // extension: lower-casing serves matching and sorting and must not leak into the output.
  EXPECT_EQ(json, "{\"path\":\"" + (tmp / "v/Subs/movie.en.SRT") + "\",\"name\":\"movie.en.SRT\"}");
}

TEST_F(FindSubtitlesTest, PrefixMatchOnLowerCasedNames) {
  // The stem is "movie". "m.srt", "Film.srt" and ".srt" do not start with it, and ".txt" is not a
  // subtitle extension. The rest sort by the byte after the stem: space (20), then '.' (2E), then
  // '_' (5F), with "movie.srt" before "movie.ssa".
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

// Both Movie.srt files have the key "movie.srt", so the name alone cannot order them and the
// video's own folder must win. The tree needs a case-sensitive file system, as SUBTITLE and
// subtitle are two separate folders here.
TEST_F(FindSubtitlesTest, EqualKeysKeepTheVideoFolderFirst) {
  touch("v/movie.srt");
  touch("v/SUBTITLE/Movie.srt");
  touch("v/subtitle/Movie.srt.srt");  // a proper prefix sorts first
  EXPECT_THAT(found(tmp / "v/Movie.mp4"),
              ElementsAre("v/movie.srt", "v/SUBTITLE/Movie.srt", "v/subtitle/Movie.srt.srt"));
}

// Lower-casing must cover all of Unicode and may change a name's length: U+0130 takes two bytes
// (C4 B0), its lower-case form three (69 CC 87). Mapping ASCII alone, or one code point to one,
// would break these matches.
TEST_F(FindSubtitlesTest, FullCaseMappingAndUnusualNames) {
  touch("u/\xC3\x89T\xC3\x89.mkv");     // ÉTÉ
  touch("u/\xC3\xA9t\xC3\xA9.fr.srt");  // été.fr.srt
  touch("u/ete.srt");                   // no accents: no match
  touch("t/\xC4\xB0stanbul.mkv");       // İstanbul: lower-cases to i + U+0307
  touch("t/i\xCC\x87stanbul.srt");      // matches
  // After the "i" comes 's' here, where the lower-cased stem has CC 87, so the prefix comparison
  // fails. Accents and marks are compared, not stripped.
  touch("t/istanbul.srt");              // does not
  // The byte FF can occur nowhere in UTF-8. The test needs a file system that takes names as plain
  // bytes.
  touch("n/Clip.\xFF.srt");             // not UTF-8
  EXPECT_THAT(found(tmp / "u/\xC3\x89T\xC3\x89.mkv"), ElementsAre("u/\xC3\xA9t\xC3\xA9.fr.srt"));
  EXPECT_THAT(found(tmp / "t/\xC4\xB0stanbul.mkv"), ElementsAre("t/i\xCC\x87stanbul.srt"));
  // found() is not used because its name check would fail: the path carries U+10FFFF for the bad
  // byte while the name shows U+FFFD.
  auto subs = find_subtitles(tmp / "n/clip.mkv");
  // An assertion that stops the test, since the lines below index subs[0].
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].name, "Clip.\xEF\xBF\xBD.srt");
  // Its path comes in the page's form (0xFF is U+10FFFF) and names the file when handed back.
  EXPECT_EQ(subs[0].path, tmp / "n/Clip.\xF4\x8F\xBF\xBF.srt");
  // The round trip has to go through the path. The name could not serve, because U+FFFD no longer
  // tells which byte it replaced.
  EXPECT_EQ(platform::path_from_page(subs[0].path), tmp / "n/Clip.\xFF.srt");
}

TEST_F(FindSubtitlesTest, LinksAndMissingPieces) {
  touch("real/show.srt");
  touch("v/show.mkv");
  // One link leads to a folder and the other to a file; both must be followed. Results keep the
  // path through the link, "v/subs/show.srt" and not "real/show.srt".
  ASSERT_EQ(::symlink((tmp / "real").c_str(), (tmp / "v/subs").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "real/show.srt").c_str(), (tmp / "v/show.linked.srt").c_str()), 0);
  EXPECT_THAT(found(tmp / "v/show.mkv"), ElementsAre("v/show.linked.srt", "v/subs/show.srt"));
  // The video itself need not exist; its folder must.
  EXPECT_THAT(found(tmp / "v/show.gone.mkv"), IsEmpty());
  // The stem need not end at a word boundary: "sho" matches "show.linked.srt". With
  // "show.gone.mkv" above, just the last extension is cut, so the stem is "show.gone" and nothing
  // matches.
  EXPECT_THAT(found(tmp / "v/sho"), ElementsAre("v/show.linked.srt", "v/subs/show.srt"));
  // A folder that does not exist, a bare file name and the root all give an empty list, not an
  // error.
  EXPECT_THAT(find_subtitles(tmp / "missing/show.mkv"), IsEmpty());
  EXPECT_THAT(find_subtitles("show.mkv"), IsEmpty());
  EXPECT_THAT(find_subtitles("/"), IsEmpty());
  // No file name: an empty stem matches every subtitle file of the parent folder.
  EXPECT_THAT(found(tmp / "v/subs/.."), ElementsAre("v/subs/show.srt"));
}

// --- read_subtitle ---------------------------------------------------------------------------

TEST(ReadSubtitleTest, EncodingChoice) {
  // The rows follow the order of decode_subtitle_bytes: a byte order mark beats everything, then
  // valid UTF-8 beats the label. No row has the 32 bytes outside ASCII that the detector requires,
  // so in the remaining rows the label decides.
  struct Case {
    const char* what;
    // A std::string, so that a row can hold NUL bytes. A literal with NULs needs its length
    // spelled out, or the text would end at the first one.
    std::string bytes;
    // An empty or unknown label falls back to windows-1252, which is why 80 reads as the euro sign
    // in those rows.
    std::string fallback;
    std::string expected;
  };
  // In windows-1258 F2 is U+0323, a combining mark; in windows-1252 it is U+00F2. The same bytes
  // under both labels show that the label makes the difference. The result stays ê plus a mark and
  // is not composed into one letter.
  const std::string viet_1258 = "Vi\xEA\xF2t Nam";  // ê + combining dot below
  // Some literals are split because a hex escape swallows following hex digits: "\xBFa" would be
  // one escape. In the UTF-16LE pair row, 3D D8 00 DE gives D83D and DE00, so 10000 + (3D << 10) +
  // 200 = 1F600. The replacement row needs its FF: without it the bytes are plain ASCII and would
  // be returned as they are.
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
    // Stops before *r is read, as a failed result holds no text.
    ASSERT_TRUE(r.ok()) << c.what;
    EXPECT_EQ(*r, c.expected) << c.what;
  }
}

// A read error must come back as a failed result with the system's own wording, not as empty text,
// which is the valid outcome for an empty file.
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

// Legacy files of non-Latin scripts: the bytes are written at test time by the C library's
// converters, from text typed here, and must read back as that text whatever the interface
// language. Latin files keep decoding with the caller's fallback, exactly as before.

std::string encode(const std::string& utf8, const char* charset) {
  // iconv_open takes the target charset first and the source second.
  iconv_t cd = ::iconv_open(charset, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
  // Ample for one call: in the charsets used here no character takes more bytes than its UTF-8
  // form, so the conversion cannot stop for want of room.
  std::string out(utf8.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char* o = out.data();
  size_t out_left = out.size();
  // A character the charset lacks makes this fail, so a row typed with one shows up here and not
  // as a puzzling mismatch later. iconv moves the pointers and counts down what is left.
  EXPECT_NE(::iconv(cd, &in, &in_left, &o, &out_left), static_cast<size_t>(-1)) << charset;
  ::iconv_close(cd);
  // out_left is the unused tail of the buffer; cutting it leaves just the converted bytes.
  out.resize(out.size() - out_left);
  return out;
}

// Builds cues with CRLF line ends, as number, times, text and blank line. All of this framing is
// ASCII, so the bytes outside ASCII that the detector counts come from the lines alone.
std::string srt_of(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // One cue a second; the times only need to be well formed.
    auto n = std::to_string(i + 1);
    // Pads to two digits: index 8 gives "09", index 9 gives "10". The seconds start again at "01"
    // with index 60, so times repeat in long texts.
    auto ss = std::string(i % 60 < 9 ? "0" : "") + std::to_string(i % 60 + 1);
    out += n + "\r\n00:00:" + ss + ",000 --> 00:00:" + ss + ",500\r\n" + lines[i] + "\r\n\r\n";
  }
  return out;
}

// charset is the name given to iconv when the bytes are written. It never reaches read_subtitle,
// which has to find the encoding by itself.
struct LegacyText {
  const char* what;
  const char* charset;
  std::vector<std::string> lines;
};

// A new row needs at least 32 bytes outside ASCII once encoded, or the detector is never asked. It
// may use only characters its charset has: Persian is typed with the Arabic yeh because
// windows-1256 has no Persian one. The Greek rows cover greek_flavour: one B6 and no A2 gives
// ISO-8859-7, three A2 give windows-1253, and the ellipsis, byte 85, settles windows-1253 at once.
const LegacyText kNonLatinFiles[] = {
    {"Persian",
     "WINDOWS-1256",
     {"سلام، حالت چطوره؟", "من فردا به تهران مي‌روم.", "اين فيلم خيلي قشنگ بود",
      "كجا بودي؟ همه دنبالت مي‌گشتند.", "نمي‌دونم چي بگم",
      "بيا بريم خونه، دير شده", "او هيچ‌وقت برنگشت", "بايد حقيقت را بگويي",
      "پدرم گفت كه ژاله فردا مي‌آيد"}},
    {"Hebrew",
     "WINDOWS-1255",
     {"שלום, מה שלומך?", "מחר אני נוסע לירושלים.", "הסרט הזה היה יפה מאוד",
      "איפה היית? כולם חיפשו אותך.", "אני לא יודע מה להגיד", "בוא נלך הביתה, כבר מאוחר",
      "הוא אף פעם לא חזר", "אתה חייב להגיד את האמת"}},
    {"Russian",
     "WINDOWS-1251",
     {"Привет, как дела?", "Я завтра еду в Москву.", "Этот фильм был очень красивым",
      "Где ты был? Все тебя искали.", "Не знаю, что сказать", "Пойдём домой, уже поздно",
      "Он так и не вернулся", "Ты должен сказать правду"}},
    {"Greek",
     "ISO-8859-7",
     {"Γεια σου, τι κάνεις;", "Αύριο πηγαίνω στην Αθήνα.", "Αυτή η ταινία ήταν πολύ όμορφη",
      "Πού ήσουν; Όλοι σε έψαχναν.", "Δεν ξέρω τι να πω", "Άντε, πάμε σπίτι, είναι αργά",
      "Δεν γύρισε ποτέ", "Πρέπει να πεις την αλήθεια"}},
    // Capital alpha with tonos and no punctuation from 80-9F: the detector says ISO-8859-7.
    {"Greek",
     "WINDOWS-1253",
     {"Γεια σου, τι κάνεις;", "Αύριο πηγαίνω στην Αθήνα.", "Αυτή η ταινία ήταν πολύ όμορφη",
      "Πού ήσουν; Όλοι σε έψαχναν.", "Δεν ξέρω τι να πω", "Άντε, πάμε σπίτι, είναι αργά",
      "Άλλη μια φορά, Άννα", "Πρέπει να πεις την αλήθεια"}},
    {"Greek",
     "WINDOWS-1253",
     {"Γεια σου, τι κάνεις;", "Αύριο πηγαίνω στην Αθήνα…", "Αυτή η ταινία ήταν πολύ όμορφη",
      "Πού ήσουν; Όλοι σε έψαχναν.", "Δεν ξέρω τι να πω", "Άντε, πάμε σπίτι, είναι αργά",
      "Δεν γύρισε ποτέ", "Πρέπει να πεις την αλήθεια"}},
    {"Chinese",
     "BIG5",
     {"你好，最近怎麼樣？", "我明天要去臺北。", "這部電影非常好看", "你去哪裡了？大家都在找你。",
      "我不知道該說什麼", "我們回家吧，已經很晚了", "他再也沒有回來", "你必須說出真相"}},
    {"Chinese",
     "GBK",
     {"你好，最近怎么样？", "我明天要去北京。", "这部电影非常好看", "你去哪里了？大家都在找你。",
      "我不知道该说什么", "我们回家吧，已经很晚了", "他再也没有回来", "你必须说出真相"}},
    {"Japanese",
     "SHIFT_JIS",
     {"こんにちは、元気ですか？", "明日東京に行きます。", "この映画はとても美しかった",
      "どこにいたの？みんな探していたよ。", "何と言えばいいかわからない", "家に帰ろう、もう遅いよ",
      "彼は二度と戻らなかった", "本当のことを言わなければならない"}},
    {"Korean",
     "EUC-KR",
     {"안녕하세요, 잘 지내셨어요?", "내일 서울에 갑니다.", "이 영화는 정말 아름다웠어요",
      "어디 있었어? 모두 너를 찾고 있었어.", "무슨 말을 해야 할지 모르겠어",
      "집에 가자, 벌써 늦었어", "그는 다시 돌아오지 않았다", "진실을 말해야 해"}},
};

TEST(ReadSubtitleTest, NonLatinLegacyFilesReadAsWritten) {
  TempDir tmp;
  for (const auto& f : kNonLatinFiles) {
    std::string text = srt_of(f.lines);
    std::string path = tmp / "s.srt";
    test::write_file(path, encode(text, f.charset));
    // Both fallbacks would decode these bytes to Latin letters, so equal text under each proves
    // that the detector's answer was used.
    for (const char* fallback : {"windows-1252", "windows-1258"}) {
      auto r = read_subtitle(path, fallback);
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(*r, text) << f.what << " in " << f.charset << ", fallback " << fallback;
    }
  }
}

// Word salad of a few thousand cues in the Latin languages the fallbacks serve: however
// much text the detector sees, the fallback decides.
std::string salad(const std::vector<std::string>& words, size_t cues) {
  std::vector<std::string> lines;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same text on every
  // run, so a failure can be repeated.
  unsigned seed = 1;
  for (size_t c = 0; c < cues; ++c) {
    std::string line;
    for (int w = 0; w < 8; ++w) {
      seed = seed * 1103515245 + 12345;
      // The low bits of such a generator repeat after short periods, so they are shifted out
      // before the word is picked. The word list must not be empty, as its size is the divisor.
      line += (w ? " " : "") + words[(seed >> 8) % words.size()];
    }
    lines.push_back(line + (c % 3 ? "." : "?"));
  }
  return srt_of(lines);
}

// The counterpart of the non-Latin test. The Vietnamese rows and the Western salad have enough
// bytes outside ASCII to reach the detector, whose answer must then be refused. The other rows
// stay under 32 such bytes and go straight to the fallback.
TEST(ReadSubtitleTest, LatinLegacyFilesKeepTheFallback) {
  struct Case {
    const char* what;
    const char* charset;
    const char* fallback;
    // Must be the encoding that the fallback label names. The two are given separately, so the
    // expected value does not depend on the label lookup.
    Encoding fallback_encoding;
    std::string text;
  };
  const std::vector<std::string> vi = {
      "không", "người", "được", "những", "một",  "này",  "với", "của",  "tôi", "anh",
      "em",    "đi",    "về",   "nhà",   "rồi",  "thế",  "nào", "bạn",  "đã",  "sẽ",
      "phải",  "biết",  "nói",  "gì",    "đâu",  "thật", "đẹp", "muộn", "ở",   "đây",
      "ơi",    "ừ",     "ạ",    "nhé",   "trở",  "lại",  "yêu", "mẹ",   "Hà",  "Nội",
      "tiền",  "việc",  "học",  "bệnh",  "viện", "ngày", "đêm"};
  const std::vector<std::string> western = {
      "garçon", "déjà",  "été",      "où",    "très",    "château", "Noël", "cœur", "fête",
      "Straße", "schön", "für",      "über",  "Mädchen", "weiß",    "Füße", "Öl",   "mañana",
      "señor",  "¿Qué",  "película", "árbol", "jamás",   "el",      "la",   "und",  "der",
      "les",    "que",   "nicht",    "pas",   "está",    "¡Hola!",  "de",   "ist",  "et"};
  // "Да" is just C4 E0 in windows-1251, far below the detector's minimum, and reads as "Äà" under
  // either fallback. The French row with the Vietnamese fallback holds F9 and E9, which mean the
  // same in both tables.
  const Case cases[] = {
      {"Vietnamese", "WINDOWS-1258", "windows-1258", Encoding::Windows1258,
       srt_of({"Xin chào, bạn có khỏe không?", "Ngày mai tôi sẽ đi Hà Nội.",
               "Bộ phim này thật là đẹp", "Bạn đã ở đâu? Mọi người đều tìm bạn.",
               "Tôi không biết phải nói gì", "Về nhà thôi, muộn rồi",
               "Anh ấy không bao giờ trở lại", "Bạn phải nói sự thật"})},
      {"Vietnamese, many cues", "WINDOWS-1258", "windows-1258", Encoding::Windows1258,
       salad(vi, 3000)},
      {"French", "WINDOWS-1252", "windows-1252", Encoding::Windows1252,
       srt_of({"Bonjour, ça va ?", "Demain je vais à Paris, peut-être.", "Ce film était très beau",
               "Où étais-tu ? Tout le monde te cherchait.", "Je ne sais pas quoi dire, garçon"})},
      {"German", "WINDOWS-1252", "windows-1252", Encoding::Windows1252,
       srt_of({"Hallo, wie geht's?", "Morgen fahre ich nach München.", "Dieser Film war sehr schön",
               "Wo warst du? Alle haben dich gesucht.", "Ich weiß nicht, was ich sagen soll"})},
      {"Spanish", "WINDOWS-1252", "windows-1252", Encoding::Windows1252,
       srt_of({"Hola, ¿cómo estás?", "Mañana voy a Madrid.", "Esta película fue muy bonita",
               "¿Dónde estabas? Todos te buscaban.", "No sé qué decir, señor"})},
      {"Western, many cues", "WINDOWS-1252", "windows-1252", Encoding::Windows1252,
       salad(western, 3000)},
      {"French read with the Vietnamese fallback", "WINDOWS-1252", "windows-1258",
       Encoding::Windows1258, srt_of({"Où étais-tu ? Tout le monde te cherchait."})},
      // Two Cyrillic letters are too few to tell anything: the caller's label decides.
      {"a short ambiguous file", "WINDOWS-1251", "windows-1252", Encoding::Windows1252,
       "1\n00:00:01,000 --> 00:00:02,000\nДа\n"},
      {"a short ambiguous file, Vietnamese fallback", "WINDOWS-1251", "windows-1258",
       Encoding::Windows1258, "1\n00:00:01,000 --> 00:00:02,000\nДа\n"},
  };
  TempDir tmp;
  for (const auto& c : cases) {
    std::string bytes = encode(c.text, c.charset);
    std::string path = tmp / "s.srt";
    test::write_file(path, bytes);
    auto r = read_subtitle(path, c.fallback);
    ASSERT_TRUE(r.ok()) << c.what;
    // Compared with a direct decode, not with the typed text: windows-1258 stores many Vietnamese
    // letters as a base letter and a combining mark, so "ạ" comes back as two code points.
    EXPECT_EQ(*r, decode(c.fallback_encoding, bytes)) << c.what;
    // When the bytes are both written and read as windows-1252, each character is one byte and the
    // typed text must return exactly.
    if (c.fallback_encoding == Encoding::Windows1252 && std::string(c.charset) == "WINDOWS-1252") {
      EXPECT_EQ(*r, c.text) << c.what;
    }
  }
}

// --- decoders ---------------------------------------------------------------------------------

std::string utf8(char32_t cp) {
  // Written apart from the decoder's own UTF-8 writer, so that a mistake there is not repeated in
  // the expected values. It stops at three bytes, enough for the tables' char16_t entries, which
  // contain no surrogate pairs.
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E9 becomes C3 A9: E9 >> 6 is 3, and its low six bits are 29.
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // U+20AC becomes E2 82 AC: the top four bits are 2, the middle six 02 and the low six 2C.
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
// Indexed by byte minus 80, so F2 is entry 72 hex and holds U+0323. The five combining marks sit
// at CC, D2, DE, EC and F2. Bytes 8A, 8E, 9A and 9E, letters in windows-1252, are control codes
// here.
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

// Checks the decoder and the generated tables separately against the hand-checked values, so a
// failure tells which of the two is wrong.
TEST(DecodeTest, Windows1252AndWindows1258EveryHighByte) {
  // The counter is an int because an unsigned char would wrap from FF to 0 and never end the loop.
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

// Expected values come from the same tables that decode uses, so this proves the packing and
// joining of the UTF-8 forms, not the tables' contents. One string of all 256 bytes mixes forms of
// different lengths.
TEST(DecodeTest, EverySingleByteEncodingFollowsItsTable) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Relies on the single-byte encodings having the enum values from 0 up, in table order. decode
  // makes the same assumption when it indexes kSingleByteHigh.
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
  // The included text lands inside the braces, so it must consist solely of initialisers in the
  // order encoding, input, output.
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
  // In the last row the first D800 is unpaired and gives U+FFFD. The second is then taken on its
  // own and pairs with DC00 to make U+10000. Dropping the unit after an error would lose that
  // character.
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
  // Little-endian alone is run here. The big-endian decoder shares the surrogate handling and
  // differs just in how two bytes form a unit.
  for (const auto& c : cases) EXPECT_EQ(decode(Encoding::Utf16le, c.in), c.le);
}

TEST(DecodeTest, Labels) {
  // encoding_for_label uses a binary search, so kLabels must be sorted and in lower case. An entry
  // out of place could be missed, and this loop would show it.
  for (const auto& l : encoding::kLabels)
    EXPECT_EQ(encoding_for_label(l.label), l.encoding) << l.label;
  struct Case {
    const char* label;
    std::optional<Encoding> expected;
  };
  // Trimming covers tab, line feed, form feed, carriage return and space. A vertical tab or a
  // no-break space (C2 A0) stays and spoils the match. The whole label must match: "windows-1258x"
  // is unknown although it begins with a known one.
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
  // The loop over kLabels cannot notice an entry that is absent, so the count is pinned as well.
  EXPECT_EQ(encoding::kLabelCount, 228u);
}

}  // namespace
}  // namespace orvena::files
