// The media-facts service end to end: files made by ffmpeg, read by the real helper process
// through the service the commands use; plus the helper's crash and hang paths.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "commands/commands.h"
#include "facts/facts_service.h"
#include "facts/probe.h"
#include "facts/protocol.h"
#include "helper_suite.h"
#include "media_maker.h"
#include "test_support.h"

namespace orvena::facts {
namespace {

using nlohmann::ordered_json;
using test::ffmpeg;

// The two cues run 1.00 to 2.50 s and 3.00 to 4.25 s, and the subtitle test looks for those times
// in the ASS script. The italic tag must come out as {\i1}, and the second cue holds two lines so
// that a line break inside a cue is seen not to make a third Dialogue.
constexpr const char* kSrt =
    "1\n00:00:01,000 --> 00:00:02,500\nHello <i>one</i>\n\n"
    "2\n00:00:03,000 --> 00:00:04,250\nSecond\nline\n";
// Same times as kSrt but no markup, so the text expected from this track is plain.
constexpr const char* kVtt =
    "WEBVTT\n\n00:00:01.000 --> 00:00:02.500\nHello one\n\n"
    "00:00:03.000 --> 00:00:04.250\nSecond\n";
// The style name, the font and the second event's layer 1 are what the test searches for to see
// that the track's own header and layers survive. Change them here and the searches at the end of
// EmbeddedTextSubtitlesBecomeOneAssScript must follow.
constexpr const char* kAss =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
    "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, "
    "OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, "
    "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Sign,DejaVu Sans,28,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,"
    "0,1,2,0,8,10,10,10,1\n\n"
    "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:02.50,Sign,,0,0,0,,Hello one\n"
    "Dialogue: 1,0:00:03.00,0:00:04.25,Sign,,0,0,0,,Second\n";
// With a time base of 1/1000, START=1000 means 1 s, so chapter i runs from i to i + 1 seconds,
// which is how the chapter loop works out its expected values.
constexpr const char* kChapters =
    ";FFMETADATA1\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Middle\n"
    "[CHAPTER]\nTIMEBASE=1/1000\nSTART=2000\nEND=3000\ntitle=Ending\n";

// The files every test reads, made once for the suite.
class FactsTest : public test::HelperSuite {
 protected:
  // The order matters: the text files are inputs of the ffmpeg calls, tracks.mkv is read again for
  // chapters.mp4 and for the damaged file, and plain.mp4 is the source of the rotated ones.
  static void SetUpTestSuite() {
    make_folder();
    const auto& d = *dir_;
    test::write_file(d / "a.srt", kSrt);
    test::write_file(d / "a.vtt", kVtt);
    test::write_file(d / "a.ass", kAss);
    test::write_file(d / "chapters.txt", kChapters);
    // Two audio and two subtitle tracks, tagged, with chapters.
    make(
        "-f lavfi -i testsrc=size=64x36:rate=10:duration=3"
        " -f lavfi -i sine=frequency=440:sample_rate=44100:duration=3"
        " -f lavfi -t 3 -i anullsrc=channel_layout=5.1(side):sample_rate=48000"
        " -i @a.srt -i @a.ass -i @chapters.txt"
        " -map 0:v -map 1:a -map 2:a -map 3:s -map 4:s -map_chapters 5"
        " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a:0 aac -c:a:1 ac3"
        " -c:s:0 srt -c:s:1 ass"
        " -metadata:s:a:0 language=eng -metadata:s:a:0 title=Stereo"
        " -metadata:s:a:1 language=vie -metadata:s:a:1 title=Surround"
        " -metadata:s:s:0 language=eng -metadata:s:s:1 language=vie -metadata:s:s:1 title=Signs"
        " -disposition:a:0 default -disposition:a:1 0 -disposition:s:0 0 -disposition:s:1 forced"
        " @tracks.mkv");
    // Input 0 is tracks.mkv, which gives picture, sound and chapters; input 1 is the SRT, mapped
    // twice. The subtitles of tracks.mkv are not mapped.
    make(
        "-i @tracks.mkv -i @a.srt -map 0:v -map 0:a -map 1:s -map 1:s -map_chapters 0"
        " -c:v copy -c:a copy -c:s mov_text @chapters.mp4");
    ASSERT_TRUE(test::make_small_mp4(d / "plain.mp4"));
    // The number given to ffmpeg is the counter-clockwise turn its display matrix applies.
    for (const char* r : {"90", "180", "270"}) {
      // With the streams copied, only the display matrix differs from plain.mp4. The coded size
      // stays 64x36 in all three files, which the rotation test relies on.
      make(std::string("-i @plain.mp4 -c copy -metadata:s:v:0 rotate=") + r + " @rot" + r + ".mp4");
    }
    // The 10-bit pixel format and the smpte2084 transfer are what the test expects back as a bit
    // depth of 10 and "pq".
    make(
        "-f lavfi -i testsrc=size=64x36:rate=25:duration=1 -c:v libx265 -preset ultrafast"
        " -x265-params log-level=error -pix_fmt yuv420p10le -color_trc smpte2084 @hdr10.mkv");
    // Second-track files for each text subtitle format.
    make("-i @a.srt -i @a.srt -map 0 -map 1 -c:s srt @subrip.mkv");
    // The ASS file goes second because the test reads stream 1; the first track is the SRT
    // converted to ASS.
    make("-i @a.srt -i @a.ass -map 0 -map 1 -c:s ass @ass.mkv");
    make("-i @a.vtt -i @a.vtt -map 0 -map 1 -c:s webvtt @webvtt.webm");
    make("-i @a.srt -i @a.srt -map 0 -map 1 -c:s mov_text @movtext.mp4");
    // A damaged file: a real one cut short and with a stretch overwritten.
    std::string bytes = test::read_file(d / "tracks.mkv");
    // Two thirds of the bytes stay, so the file ends before its real end. The overwritten stretch
    // lies near the start, at bytes 600 to 1399.
    bytes.resize(bytes.size() * 2 / 3);
    // The filler depends only on the position, so the same offsets get the same bytes on each run:
    // at i = 600 the product is 4200, whose low byte is 104. The second bound keeps the loop
    // inside a shorter file.
    for (size_t i = 600; i < 1400 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    test::write_file(d / "damaged.mkv", bytes);
    // Plain text under a video's extension: the refusal has to come from the content, not from the
    // name.
    test::write_file(d / "notes.mp4", "These are my notes, not a video.\n");
  }
};

// at() throws on a missing key or an index past the end, so a short stream list fails the test
// instead of reading outside the array.
const ordered_json& stream(const ordered_json& facts, int index) {
  return facts.at("streams").at(static_cast<size_t>(index));
}

TEST_F(FactsTest, MatroskaTracksLanguagesTitlesFlagsAndChapters) {
  FactsService service(options());
  auto r = service.media_facts(path("tracks.mkv"));
  ASSERT_TRUE(r) << r.error().message;
  const auto& f = *r;
  EXPECT_EQ(f["container"], "matroska,webm");
  // The last cue ends at 4.25 s, after the 3 s of picture and sound.
  EXPECT_NEAR(f["duration"].get<double>(), 4.25, 0.1);
  EXPECT_GT(f["bitRate"].get<int64_t>(), 0);
  EXPECT_EQ(f["rotation"], 0);
  // Fatal on purpose, since the checks below index streams 0 to 4. Their order is that of the -map
  // options: picture, AAC, AC-3, SRT, ASS.
  ASSERT_EQ(f["streams"].size(), 5u);

  const auto& v = stream(f, 0);
  EXPECT_EQ(v["kind"], "video");
  EXPECT_EQ(v["codec"], "h264");
  EXPECT_EQ(v["width"], 64);
  EXPECT_EQ(v["height"], 36);
  EXPECT_NEAR(v["frameRate"].get<double>(), 10.0, 0.01);
  EXPECT_EQ(v["bitDepth"], 8);
  EXPECT_EQ(v["pixelAspect"], ordered_json::array({1, 1}));
  EXPECT_TRUE(v["hdr"].is_null());
  EXPECT_TRUE(v["channels"].is_null());  // not absent: null

  const auto& a0 = stream(f, 1);
  EXPECT_EQ(a0["kind"], "audio");
  EXPECT_EQ(a0["codec"], "aac");
  EXPECT_EQ(a0["profile"], "LC");
  EXPECT_EQ(a0["language"], "eng");
  EXPECT_EQ(a0["title"], "Stereo");
  EXPECT_EQ(a0["default"], true);
  EXPECT_EQ(a0["channels"], 1);  // the sine source is mono
  EXPECT_EQ(a0["sampleRate"], 44100);
  EXPECT_TRUE(a0["width"].is_null());
  const auto& a1 = stream(f, 2);
  EXPECT_EQ(a1["language"], "vie");
  EXPECT_EQ(a1["title"], "Surround");
  EXPECT_EQ(a1["codec"], "ac3");
  EXPECT_EQ(a1["default"], false);
  EXPECT_EQ(a1["channels"], 6);
  EXPECT_EQ(a1["layout"], "5.1(side)");
  EXPECT_EQ(a1["sampleRate"], 48000);

  const auto& s0 = stream(f, 3);
  EXPECT_EQ(s0["kind"], "subtitle");
  EXPECT_EQ(s0["codec"], "subrip");
  EXPECT_EQ(s0["forced"], false);
  // This track was given a language but no title, and the missing title must read as null, not as
  // an empty string.
  EXPECT_TRUE(s0["title"].is_null());
  const auto& s1 = stream(f, 4);
  EXPECT_EQ(s1["codec"], "ass");
  EXPECT_EQ(s1["language"], "vie");
  EXPECT_EQ(s1["title"], "Signs");
  EXPECT_EQ(s1["forced"], true);

  ASSERT_EQ(f["chapters"].size(), 3u);
  const char* titles[] = {"Opening", "Middle", "Ending"};
  for (size_t i = 0; i < 3; ++i) {
    const auto& c = f["chapters"][i];
    EXPECT_EQ(c["title"], titles[i]);
    EXPECT_NEAR(c["start"].get<double>(), static_cast<double>(i), 0.001);
    EXPECT_NEAR(c["end"].get<double>(), static_cast<double>(i + 1), 0.001);
  }
}

TEST_F(FactsTest, Mp4ChaptersAndMovText) {
  FactsService service(options());
  auto r = service.media_facts(path("chapters.mp4"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ((*r)["container"], "mov,mp4,m4a,3gp,3g2,mj2");
  ASSERT_EQ((*r)["chapters"].size(), 3u);
  EXPECT_EQ((*r)["chapters"][1]["title"], "Middle");
  EXPECT_NEAR((*r)["chapters"][2]["start"].get<double>(), 2.0, 0.001);
  bool mov_text = false;
  // Looks through all streams instead of at a fixed index, so the test does not depend on where
  // the muxer puts the subtitle tracks.
  for (const auto& s : (*r)["streams"]) mov_text |= s["codec"] == "mov_text";
  EXPECT_TRUE(mov_text);
}

TEST_F(FactsTest, RotationIsTheClockwiseTurnToShowUpright) {
  FactsService service(options());
  // ffmpeg's number counts counter-clockwise and the service's clockwise, so they add up to a full
  // turn: 90 becomes 360 - 90 = 270, 270 becomes 90, and 180 stays as it is.
  const std::pair<const char*, int> cases[] = {
      {"plain.mp4", 0}, {"rot90.mp4", 270}, {"rot180.mp4", 180}, {"rot270.mp4", 90}};
  for (const auto& [file, want] : cases) {
    auto r = service.media_facts(path(file));
    ASSERT_TRUE(r) << file << ": " << r.error().message;
    EXPECT_EQ((*r)["rotation"], want) << file;
    EXPECT_EQ(stream(*r, 0)["width"], 64) << file << ": the coded size, not the shown one";
  }
}

TEST(ClockwiseRotation, FromDisplayMatrices) {
  // Display matrices are fixed point: the first two columns have 16 fraction bits and the last has
  // 30, so 1.0 is 65536 in one and 1 << 30 in the other.
  constexpr int32_t one = 1 << 16, w = 1 << 30;
  const int32_t identity[9] = {one, 0, 0, 0, one, 0, 0, 0, w};
  // A phone filming upright writes this one: (x, y) -> (-y, x), a quarter turn clockwise.
  const int32_t phone[9] = {0, one, 0, -one, 0, 0, 0, 0, w};
  const int32_t half[9] = {-one, 0, 0, 0, -one, 0, 0, 0, w};
  // An all-zero matrix maps each point to the origin and has no angle to derive; the expected
  // answer is no turn.
  const int32_t zero[9] = {};
  EXPECT_EQ(clockwise_rotation(identity), 0);
  EXPECT_EQ(clockwise_rotation(phone), 90);
  EXPECT_EQ(clockwise_rotation(half), 180);
  EXPECT_EQ(clockwise_rotation(zero), 0);
}

TEST_F(FactsTest, TenBitHevcWithPq) {
  FactsService service(options());
  auto r = service.media_facts(path("hdr10.mkv"));
  ASSERT_TRUE(r) << r.error().message;
  const auto& v = stream(*r, 0);
  EXPECT_EQ(v["codec"], "hevc");
  EXPECT_EQ(v["profile"], "Main 10");
  EXPECT_EQ(v["bitDepth"], 10);
  EXPECT_EQ(v["hdr"], "pq");
  EXPECT_NEAR(v["frameRate"].get<double>(), 25.0, 0.01);
}

TEST_F(FactsTest, UnreadableFilesFailClearlyAndTheHelperCarriesOn) {
  FactsService service(options());
  // The empty name stands for an empty path, which the loop passes on as it is. Joined to the
  // folder it would name the folder, a case of its own below.
  const std::pair<const char*, const char*> cases[] = {
      {"notes.mp4", "not a media file"},
      {"missing.mkv", "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& [file, reason] : cases) {
    auto r = service.media_facts(*file ? path(file) : "");
    ASSERT_FALSE(r) << file;
    EXPECT_NE(r.error().message.find(reason), std::string::npos) << r.error().message;
  }
  auto folder = service.media_facts(path(""));
  EXPECT_FALSE(folder);
  // A damaged file gives what can still be read, or an error; either way the same helper goes on.
  auto damaged = service.media_facts(path("damaged.mkv"));
  // No else branch: how much of the damaged file can be read is left open, and only the shape of a
  // successful answer is checked.
  if (damaged) {
    EXPECT_TRUE((*damaged)["streams"].is_array());
  }
  EXPECT_TRUE(service.media_facts(path("plain.mp4")));
  // One start for all six requests shows that a refused file is an ordinary answer and does not
  // cost the helper its life.
  EXPECT_EQ(service.helpers_started(), 1u);
}

TEST_F(FactsTest, ACrashedHelperFailsOneRequestAndIsRestarted) {
  FactsService service(options());
  ASSERT_TRUE(service.media_facts(path("plain.mp4")));
  // A request of just this one byte makes the helper abort. It works only because options() turns
  // the test hooks on.
  auto crashed = service.request(std::string(1, protocol::kTestAbort), std::chrono::seconds(5));
  ASSERT_FALSE(crashed);
  EXPECT_EQ(crashed.error().message, "the media helper crashed");
  auto after = service.media_facts(path("plain.mp4"));
  ASSERT_TRUE(after) << after.error().message;
  // The first helper and its replacement. The request that hit the crash is not repeated; the
  // restart serves the next one.
  EXPECT_EQ(service.helpers_started(), 2u);
}

// The program asks from its worker threads, which come and go: a helper started by a thread
// that has since ended still serves the next request.
TEST_F(FactsTest, AHelperOutlivesTheThreadThatStartedIt) {
  FactsService service(options());
  std::thread([&] { ASSERT_TRUE(service.media_facts(path("plain.mp4"))); }).join();
  // Gives a helper bound to the ended thread time to go down, so that it would show as a second
  // start below.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto again = service.media_facts(path("plain.mp4"));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(service.helpers_started(), 1u);
}

TEST_F(FactsTest, AHangingHelperIsKilledAtItsLimit) {
  FactsService service(options());
  const auto start = std::chrono::steady_clock::now();
  // The limit belongs to the single request, so the test can use 300 ms without changing the
  // service's options.
  auto hung = service.request(std::string(1, protocol::kTestHang), std::chrono::milliseconds(300));
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(hung);
  EXPECT_EQ(hung.error().message, "the media helper took too long and was stopped");
  // Ten times the limit: loose enough for a busy machine, yet it shows that the wait is bounded.
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_TRUE(service.media_facts(path("plain.mp4")));
  EXPECT_EQ(service.helpers_started(), 2u);
}

TEST_F(FactsTest, HooksAreRefusedByAnOrdinaryHelper) {
  HelperOptions o = options();
  // The same byte that aborts a hooked helper must here get a normal error answer, and the count
  // of one below shows that the process lived through it.
  o.test_hooks = false;
  FactsService service(o);
  auto r = service.request(std::string(1, protocol::kTestAbort), std::chrono::seconds(5));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "unknown request");
  EXPECT_EQ(service.helpers_started(), 1u);
}

TEST_F(FactsTest, EmbeddedTextSubtitlesBecomeOneAssScript) {
  FactsService service(options());
  // Only the tracks made from the SRT carry the italic override; the ASS and WebVTT sources have
  // plain text.
  const std::pair<const char*, const char*> cases[] = {
      {"subrip.mkv", "Hello {\\i1}one"},
      {"ass.mkv", "Hello one"},
      {"webvtt.webm", "Hello one"},
      {"movtext.mp4", "Hello {\\i1}one"},
  };
  for (const auto& [file, first_text] : cases) {
    auto r = service.embedded_subtitle(path(file), 1);  // the second track
    ASSERT_TRUE(r) << file << ": " << r.error().message;
    const std::string& ass = *r;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(ass.rfind("[Script Info]", 0), 0u) << file;
    EXPECT_NE(ass.find("[V4+ Styles]"), std::string::npos) << file;
    EXPECT_NE(ass.find("\nFormat: Layer, Start, End, Style,"), std::string::npos) << file;
    EXPECT_NE(ass.find("0:00:01.00,0:00:02.50,"), std::string::npos) << file << "\n" << ass;
    EXPECT_NE(ass.find("0:00:03.00,0:00:04.25,"), std::string::npos) << file << "\n" << ass;
    EXPECT_NE(ass.find(first_text), std::string::npos) << file << "\n" << ass;
    size_t dialogues = 0;
    // The leading newline counts only lines that begin with "Dialogue: ", and ++at steps past the
    // match just found so that the search moves on.
    for (size_t at = 0; (at = ass.find("\nDialogue: ", at)) != std::string::npos; ++at) {
      ++dialogues;
    }
    EXPECT_EQ(dialogues, 2u) << file << "\n" << ass;
  }
  // The ASS track keeps its own styles and layers.
  auto ass = service.embedded_subtitle(path("ass.mkv"), 1);
  ASSERT_TRUE(ass);
  EXPECT_NE(ass->find("Style: Sign,DejaVu Sans,28"), std::string::npos);
  EXPECT_NE(ass->find("Dialogue: 1,0:00:03.00,0:00:04.25,Sign,"), std::string::npos) << *ass;
}

TEST_F(FactsTest, SubtitleReadRefusesWhatIsNotATextSubtitleStream) {
  FactsService service(options());
  // Stream 0 of tracks.mkv is the picture, and 9 is past its last index, 4. The text file fails on
  // opening, so its index plays no part.
  const std::tuple<const char*, int, const char*> cases[] = {
      {"tracks.mkv", 0, "not a subtitle stream"},
      {"tracks.mkv", 9, "no stream 9"},
      {"notes.mp4", 0, "not a media file"},
  };
  for (const auto& [file, index, reason] : cases) {
    auto r = service.embedded_subtitle(path(file), index);
    ASSERT_FALSE(r) << file << " " << index;
    EXPECT_NE(r.error().message.find(reason), std::string::npos) << r.error().message;
  }
}

// The commands as the page calls them: paths in the page's form, every key present.
TEST_F(FactsTest, CommandsAnswerThroughTheService) {
  FactsService service(options());
  commands::HostState state;
  state.facts = &service;
  auto call = [&](const char* name, commands::Json args) {
    // Starts as an error, so a command that never calls back counts as failed. The callback writes
    // to this local, so the answer must arrive before handle returns.
    Result<std::string> out = make_error("unanswered");
    EXPECT_TRUE(commands::handle(state, name, args, [&](Result<std::string> r) { out = r; }, {}));
    return out;
  };
  auto facts = call("media_facts", {{"path", path("tracks.mkv")}});
  ASSERT_TRUE(facts) << facts.error().message;
  auto parsed = ordered_json::parse(*facts);
  for (const char* key :
       {"duration", "container", "containerName", "bitRate", "rotation", "streams", "chapters"}) {
    EXPECT_TRUE(parsed.contains(key)) << key;
  }
  for (const char* key : {"index", "kind", "codec", "codecName", "profile", "language", "title",
                          "default", "forced", "channels", "layout", "sampleRate", "width",
                          "height", "pixelAspect", "frameRate", "bitDepth", "hdr", "attachedPic"}) {
    // Stream 3 is a subtitle, for which size, channels and frame rate mean nothing; their keys
    // must still be there, holding null.
    EXPECT_TRUE(parsed["streams"][3].contains(key)) << key;
  }
  auto sub = call("read_embedded_subtitle", {{"path", path("subrip.mkv")}, {"index", 1}});
  ASSERT_TRUE(sub) << sub.error().message;
  EXPECT_EQ(ordered_json::parse(*sub)["format"], "ass");
  // The index must be a whole number from 0 up: 1.5 must not be cut to 1, which would be a valid
  // track of this file.
  EXPECT_FALSE(call("read_embedded_subtitle", {{"path", path("subrip.mkv")}, {"index", 1.5}}));
  EXPECT_FALSE(call("read_embedded_subtitle", {{"path", path("subrip.mkv")}, {"index", -1}}));
  // Without a service the command must still answer, and with an error.
  state.facts = nullptr;
  EXPECT_FALSE(call("media_facts", {{"path", path("tracks.mkv")}}));
}

}  // namespace
}  // namespace orvena::facts
