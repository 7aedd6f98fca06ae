// The subtitle fonts on real files: fontconfig's own answers for families this machine has and
// lacks, attachments of a Matroska file made by ffmpeg and taken out by the real helper, and
// the registry that alone decides which files the page scheme serves.
#include "fonts/fonts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "facts/facts_service.h"
#include "media_maker.h"
#include "platform/platform.h"
#include "test_support.h"

namespace orvena::fonts {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu";

facts::FactsService helper_service() {
  facts::HelperOptions o;
  o.program = ORVENA_MEDIA_HELPER;
  return facts::FactsService(o);
}

TEST(SystemFont, AnswersOnlyFamiliesTheSystemHasItself) {
  struct Case {
    const char* family;
    const char* file;  // empty: no font
  };
  const Case cases[] = {
      {"DejaVu Sans", "DejaVuSans.ttf"},
      {"dejavu sans MONO", "DejaVuSansMono.ttf"},  // case does not matter
      {"  @DejaVu Serif ", "DejaVuSerif.ttf"},     // as a vertical-writing style names it
      {"Orvena Nonexistent Family", ""},           // fontconfig would substitute: not ours
      {"Sans", ""},                                // an alias, not a family
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    auto found = system_font(c.family);
    if (!*c.file) {
      EXPECT_FALSE(found) << found->path;
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(fs::path(found->path).filename(), c.file);
    EXPECT_EQ(found->media_type, "font/ttf");
  }
}

TEST(FontRegistry, ServesOnlyWhatItIssued) {
  test::TempDir dir;
  FontRegistry registry;
  const FontFile font{std::string(kDejaVu) + "/DejaVuSansMono.ttf", "font/ttf"};
  const std::string id = registry.issue(font);
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(registry.issue(font), id) << "one file, one address";
  EXPECT_NE(registry.issue({std::string(kDejaVu) + "/DejaVuSerif.ttf", "font/ttf"}), id);

  auto served = open_served_font(registry, "/fonts/" + id);
  ASSERT_TRUE(served) << served.error().message;
  EXPECT_EQ(served->media_type, "font/ttf");
  EXPECT_EQ(served->size, fs::file_size(font.path));

  std::string other(32, 'a');
  if (other == id) other[0] = 'b';
  for (const std::string& path : std::vector<std::string>{
           "/fonts/" + other, "/fonts/", "/fonts/../../../etc/passwd", "/fonts/" + font.path,
           "/fonts/" + id + "/", "/fonts/" + id.substr(1), "/index.html", "/etc/passwd",
           "fonts/" + id}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(open_served_font(registry, path));
  }

  // A file that stopped being a font under its address is not served as one.
  const std::string swapped = dir / "cached.ttf";
  fs::copy_file(font.path, swapped);
  const std::string swapped_id = registry.issue({swapped, "font/ttf"});
  ASSERT_TRUE(open_served_font(registry, "/fonts/" + swapped_id));
  test::write_file(swapped, "#!/bin/sh\n");
  EXPECT_FALSE(open_served_font(registry, "/fonts/" + swapped_id));
}

// A Matroska file carrying one good font, one damaged, one too large and a note that is no font.
std::string attached_mkv(const test::TempDir& dir) {
  fs::copy_file(std::string(kDejaVu) + "/DejaVuSansMono.ttf", dir / "mono.ttf");
  fs::copy_file(std::string(kDejaVu) + "/DejaVuSans.ttf", dir / "big.ttf");
  std::string damaged("\0\1\0\0", 4);
  damaged += std::string(5000, '\x7f');
  test::write_file(dir / "bad.ttf", damaged);
  test::write_file(dir / "notes.txt", "not a font");
  EXPECT_TRUE(test::make_small_mp4(dir / "in.mp4"));
  EXPECT_TRUE(test::ffmpeg_line(
      dir.path(),
      "-i @in.mp4 -attach @mono.ttf -attach @bad.ttf -attach @big.ttf -attach @notes.txt "
      "-metadata:s:t:0 mimetype=application/x-truetype-font -metadata:s:t:1 mimetype=font/ttf "
      "-metadata:s:t:2 mimetype=application/vnd.ms-opentype -metadata:s:t:3 mimetype=text/plain "
      "-c copy @film.mkv"));
  return dir / "film.mkv";
}

TEST(AttachedFonts, ExtractedOnceSkippingTheBadAndTheOversized) {
  test::TempDir dir;
  const std::string video = attached_mkv(dir);
  const std::string cache = dir / "cache";
  // DejaVu Sans (742 KiB) is over this cap, DejaVu Sans Mono (335 KiB) under it.
  const AttachmentLimits limits{600u << 10, 10u << 20};
  auto facts = helper_service();

  testing::internal::CaptureStderr();
  auto first = attached_fonts(facts, video, cache, limits);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ((*first)[0].families, std::vector<std::string>{"DejaVu Sans Mono"});
  EXPECT_EQ((*first)[0].file.media_type, "font/ttf");
  EXPECT_EQ(test::read_file((*first)[0].file.path),
            test::read_file(std::string(kDejaVu) + "/DejaVuSansMono.ttf"));
  EXPECT_NE(log.find("\"bad.ttf\""), std::string::npos) << log;
  EXPECT_NE(log.find("damaged font"), std::string::npos) << log;
  EXPECT_NE(log.find("\"big.ttf\""), std::string::npos) << log;
  EXPECT_NE(log.find("larger than"), std::string::npos) << log;
  EXPECT_EQ(log.find("notes.txt"), std::string::npos) << "a note is no font to report: " << log;

  // The second time comes from the cache: a service without any helper still answers.
  facts::HelperOptions none;
  none.program = dir / "no-helper";
  facts::FactsService absent(none);
  auto again = attached_fonts(absent, video, cache, limits);
  ASSERT_TRUE(again) << again.error().message;
  ASSERT_EQ(again->size(), 1u);
  EXPECT_EQ((*again)[0].file.path, (*first)[0].file.path);
  EXPECT_EQ(facts.helpers_started(), 1u);

  // A font taken from the cache since is extracted again, not answered as missing.
  fs::remove((*first)[0].file.path);
  EXPECT_FALSE(attached_fonts(absent, video, cache, limits));
  EXPECT_TRUE(attached_fonts(facts, video, cache, limits));
}

TEST(AttachedFonts, TheTotalCapStopsLaterAttachments) {
  test::TempDir dir;
  const std::string video = attached_mkv(dir);
  auto facts = helper_service();
  testing::internal::CaptureStderr();
  auto fonts = attached_fonts(facts, video, dir / "cache", {1u << 20, 100u << 10});
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(fonts) << fonts.error().message;
  EXPECT_TRUE(fonts->empty());
  EXPECT_NE(log.find("\"mono.ttf\""), std::string::npos) << log;
}

TEST(SubtitleFonts, AttachmentsWinOverTheSystemAndUnknownFamiliesAreLeftOut) {
  test::TempDir dir;
  const std::string video = attached_mkv(dir);
  auto facts = helper_service();
  FontRegistry registry;
  testing::internal::CaptureStderr();
  auto answer = subtitle_fonts(
      &facts, video,
      {"DejaVu Sans Mono", "DejaVu Serif", "dejavu serif", "Orvena Nonexistent Family"}, registry,
      dir / "cache", {600u << 10, 10u << 20});
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(answer["fonts"].size(), 1u);
  const std::string attached = answer["fonts"][0];
  ASSERT_TRUE(attached.starts_with("/fonts/"));
  auto served = open_served_font(registry, attached);
  ASSERT_TRUE(served);
  EXPECT_EQ(answer["available"].size(), 1u) << answer.dump();
  ASSERT_TRUE(answer["available"].contains("dejavu serif")) << answer.dump();
  EXPECT_TRUE(open_served_font(registry, answer["available"]["dejavu serif"].get<std::string>()));

  // No video (or one the helper cannot read): the system's fonts alone.
  testing::internal::CaptureStderr();
  for (const std::string& v : {std::string(), dir / "missing.mkv", dir / "notes.txt"}) {
    auto plain = subtitle_fonts(&facts, v, {"DejaVu Sans Mono"}, registry, dir / "cache");
    EXPECT_TRUE(plain["fonts"].empty()) << v;
    EXPECT_TRUE(plain["available"].contains("dejavu sans mono")) << v;
  }
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace orvena::fonts
