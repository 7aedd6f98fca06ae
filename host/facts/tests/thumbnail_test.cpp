// Library thumbnails made by the helper: files made by ffmpeg, read by the real helper process
// through the service and the command the page calls, the JPEG read back and looked at.
#include "facts/thumbnail.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <memory>

#include "commands/commands.h"
#include "common/text.h"
#include "facts/facts_service.h"
#include "facts/protocol.h"
#include "helper_suite.h"
#include "media_maker.h"
#include "test_support.h"

namespace orvena::facts {
namespace {

struct Decoded {
  int width = 0, height = 0;
  // Mean luma of the left and right quarter, and of the whole picture.
  double left = 0, right = 0, all = 0;
};

// The JPEG read back with an ordinary decoder, as a card would show it.
Decoded look_at(const std::string& jpeg) {
  Decoded d;
  std::unique_ptr<GdkPixbufLoader, void (*)(GdkPixbufLoader*)> loader(
      gdk_pixbuf_loader_new_with_type("jpeg", nullptr),
      [](GdkPixbufLoader* l) { g_object_unref(l); });
  if (!loader) return d;
  bool ok = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(jpeg.data()),
                                    jpeg.size(), nullptr);
  ok = gdk_pixbuf_loader_close(loader.get(), nullptr) && ok;
  GdkPixbuf* pb = ok ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pb) return d;
  d.width = gdk_pixbuf_get_width(pb);
  d.height = gdk_pixbuf_get_height(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb), step = gdk_pixbuf_get_n_channels(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  double left = 0, right = 0, all = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      const guchar* p = px + y * stride + x * step;
      const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      all += luma;
      if (x < d.width / 4) left += luma;
      if (x >= d.width - d.width / 4) right += luma;
    }
  }
  const double quarter = static_cast<double>(d.width / 4) * d.height;
  d.left = left / quarter;
  d.right = right / quarter;
  d.all = all / (static_cast<double>(d.width) * d.height);
  return d;
}

class ThumbnailTest : public test::HelperSuite {
 protected:
  static void SetUpTestSuite() {
    make_folder();
    auto& d = *dir_;
    const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p";
    // A picture with a white top half over a black bottom half, to tell which way is up.
    const std::string top_white =
        "color=black:size=640x360:rate=10:duration=3,"
        "drawbox=x=0:y=0:w=640:h=180:color=white:t=fill";
    make("-f lavfi -i testsrc=size=640x360:rate=10:duration=3 " + h264 + " @plain.mp4");
    make("-f lavfi -i " + top_white + " " + h264 + " @upright.mp4");
    // The number given to ffmpeg is the counter-clockwise turn its display matrix applies.
    for (const char* r : {"90", "270"}) {
      make(std::string("-i @upright.mp4 -c copy -metadata:s:v:0 rotate=") + r + " @rot" + r +
           ".mp4");
    }
    // Black for its first four seconds, white after: only the third seek point (5 s) is bright.
    make(
        "-f lavfi -i color=black:size=320x180:rate=10:duration=10,"
        "drawbox=x=0:y=0:w=320:h=180:color=white:t=fill:enable='gte(t,4)' -g 10 " +
        h264 + " @dark_start.mp4");
    // The same with one key frame for the whole clip: the points must be decoded exactly.
    make(
        "-f lavfi -i color=black:size=320x180:rate=10:duration=10,"
        "drawbox=x=0:y=0:w=320:h=180:color=white:t=fill:enable='gte(t,4)' -g 1000 "
        "-sc_threshold 0 " +
        h264 + " @dark_one_key.mp4");
    make("-f lavfi -i color=black:size=320x180:rate=10:duration=3 " + h264 + " @black.mp4");
    make("-f lavfi -i sine=duration=1 -c:a aac @tone.m4a");
    test::write_file(d / "notes.mp4", "not a video at all");
    // Cut within its first frame: the header names a stream whose pictures are gone.
    const std::string whole = test::read_file(d / "plain.mp4");
    test::write_file(d / "cut.mp4", whole.substr(0, whole.size() / 3));
  }
};

TEST(ThumbnailRules, SeekTimesAndHeights) {
  const std::tuple<double, double, double> seeks[] = {
      {100, 0.1, 10}, {100, 0.02, 2}, {10, 0.02, 1}, {1.2, 0.5, 0.5}, {0, 0.3, 0.5}, {5, 0.5, 2.5},
  };
  for (const auto& [d, f, want] : seeks) EXPECT_DOUBLE_EQ(thumb_seek_time(d, f), want) << d << f;
  const std::tuple<int, int, int> heights[] = {
      {1920, 1080, 180}, {1080, 1920, 569}, {0, 0, 180}, {640, 0, 5}, {4000, 1, 1},
  };
  for (const auto& [w, h, want] : heights) EXPECT_EQ(thumb_height(w, h), want) << w << "x" << h;
}

TEST(ThumbnailRules, TurnsPixelsClockwise) {
  // 2 x 1: pixel values 1 and 2 (each in all three channels).
  RgbImage in{2, 1, {1, 1, 1, 2, 2, 2}};
  const std::tuple<int, int, int, std::vector<uint8_t>> cases[] = {
      {0, 2, 1, {1, 1, 1, 2, 2, 2}},
      {90, 1, 2, {1, 1, 1, 2, 2, 2}},
      {180, 2, 1, {2, 2, 2, 1, 1, 1}},
      {270, 1, 2, {2, 2, 2, 1, 1, 1}},
  };
  for (const auto& [turn, w, h, pixels] : cases) {
    RgbImage out = rotate_clockwise(in, turn);
    EXPECT_EQ(out.width, w) << turn;
    EXPECT_EQ(out.height, h) << turn;
    EXPECT_EQ(out.pixels, pixels) << turn;
  }
}

TEST_F(ThumbnailTest, AClipBecomesA320PixelJpegWithItsDuration) {
  FactsService service(options());
  auto r = service.thumbnail(path("plain.mp4"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_NEAR(r->duration, 3.0, 0.05);
  const Decoded d = look_at(r->jpeg);
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 180);
}

// ffmpeg's own player turns rot90 so that the white top ends on the left (and rot270 on the
// right); a card must show it the same way.
TEST_F(ThumbnailTest, PhoneClipsComeOutUpright) {
  FactsService service(options());
  const std::tuple<const char*, int, bool> cases[] = {
      {"upright.mp4", 180, false}, {"rot90.mp4", 569, true}, {"rot270.mp4", 569, true}};
  for (const auto& [file, height, portrait] : cases) {
    auto r = service.thumbnail(path(file));
    ASSERT_TRUE(r) << file << ": " << r.error().message;
    const Decoded d = look_at(r->jpeg);
    EXPECT_EQ(d.width, 320) << file;
    EXPECT_EQ(d.height, height) << file;
    if (!portrait) continue;
    const bool white_left = std::string_view(file) == "rot90.mp4";
    EXPECT_GT(white_left ? d.left : d.right, 200) << file;
    EXPECT_LT(white_left ? d.right : d.left, 40) << file;
  }
}

TEST_F(ThumbnailTest, DarkPointsGiveWayToABrightOneElseTheBrightestIsKept) {
  FactsService service(options());
  for (const char* file : {"dark_start.mp4", "dark_one_key.mp4"}) {
    auto bright = service.thumbnail(path(file));
    ASSERT_TRUE(bright) << file << ": " << bright.error().message;
    EXPECT_GT(look_at(bright->jpeg).all, 200) << file;
  }
  // Nothing above the threshold anywhere: still a thumbnail, not a failure.
  auto black = service.thumbnail(path("black.mp4"));
  ASSERT_TRUE(black) << black.error().message;
  EXPECT_LT(look_at(black->jpeg).all, 8);
}

TEST_F(ThumbnailTest, FilesWithoutAPictureFailClearlyAndTheHelperCarriesOn) {
  FactsService service(options());
  const std::pair<const char*, const char*> cases[] = {
      {"notes.mp4", "not a media file"},
      {"tone.m4a", "no video stream"},
      {"cut.mp4", ""},
      {"missing.mp4", "No such file"},
  };
  for (const auto& [file, reason] : cases) {
    auto r = service.thumbnail(path(file));
    ASSERT_FALSE(r) << file;
    EXPECT_NE(r.error().message.find(reason), std::string::npos)
        << file << ": " << r.error().message;
  }
  EXPECT_TRUE(service.thumbnail(path("plain.mp4")));
  EXPECT_EQ(service.helpers_started(), 1u);
}

// The command as the page calls it: the file lands under the name save_thumb gives the key, in
// the thumbnail folder, and a helper that dies mid-request writes nothing.
TEST_F(ThumbnailTest, TheCommandStoresTheFileOrAnswersAnError) {
  test::TestHome home;
  FactsService service(options());
  commands::HostState state;
  state.facts = &service;
  auto call = [&](commands::Json args) {
    Result<std::string> out = make_error("unanswered");
    EXPECT_TRUE(commands::handle(state, "make_thumbnail", args,
                                 [&](Result<std::string> r) { out = r; }, {}));
    return out;
  };
  const std::string key = text::path_key(path("rot90.mp4")) + "|1234";
  auto r = call({{"path", path("rot90.mp4")}, {"key", key}});
  ASSERT_TRUE(r) << r.error().message;
  auto answer = nlohmann::json::parse(*r);
  const std::string thumb = answer["thumb"];
  EXPECT_EQ(thumb.substr(thumb.rfind('/') + 1), text::fnv1a_text_id(key) + ".jpg");
  EXPECT_EQ(thumb.substr(0, thumb.rfind('/')).substr(thumb.rfind('/') - 7), "/thumbs");
  EXPECT_NEAR(answer["dur"].get<double>(), 3.0, 0.05);
  const Decoded d = look_at(test::read_file(thumb));
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 569);

  auto damaged = call({{"path", path("notes.mp4")}, {"key", "notes|18"}});
  ASSERT_FALSE(damaged);
  EXPECT_NE(damaged.error().message.find("not a media file"), std::string::npos);

  // A helper that is gone before it answers.
  HelperOptions dying = options();
  dying.program = "/bin/false";
  FactsService broken(dying);
  state.facts = &broken;
  const std::string other = text::path_key(path("plain.mp4")) + "|1";
  auto crashed = call({{"path", path("plain.mp4")}, {"key", other}});
  ASSERT_FALSE(crashed);
  EXPECT_NE(crashed.error().message.find("media helper"), std::string::npos)
      << crashed.error().message;
  EXPECT_FALSE(
      test::exists(thumb.substr(0, thumb.rfind('/') + 1) + text::fnv1a_text_id(other) + ".jpg"));
  state.facts = nullptr;
  EXPECT_FALSE(call({{"path", path("plain.mp4")}, {"key", other}}));
}

TEST_F(ThumbnailTest, ACrashedHelperIsRestartedForTheNextThumbnail) {
  FactsService service(options());
  auto crashed = service.request(std::string(1, protocol::kTestAbort), std::chrono::seconds(5));
  ASSERT_FALSE(crashed);
  EXPECT_EQ(crashed.error().message, "the media helper crashed");
  auto again = service.thumbnail(path("plain.mp4"));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(look_at(again->jpeg).width, 320);
  EXPECT_EQ(service.helpers_started(), 2u);
}

}  // namespace
}  // namespace orvena::facts
