// Damaged files repaired by the real helper through the command the page calls: the copy is
// read back with libavformat from its start to its end, and every failure leaves the repaired
// folder as it was.
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "facts/av_input.h"
#include "facts/facts_service.h"
#include "facts/protocol.h"
#include "helper_suite.h"
#include "media_maker.h"
#include "test_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace orvena::facts {
namespace {

namespace fs = std::filesystem;

// What a file holds when read from start to end: its streams' codecs, its packets, whether the
// demuxer met anything it could not read or flagged as corrupt on the way, and how many of its
// pictures libvpx (the decoder behind the web engine's VP8) refuses.
struct ReadBack {
  std::vector<AVCodecID> codecs;
  int packets = 0;
  bool clean = true;
  int bad_pictures = 0;
};

ReadBack read_back(const std::string& path) {
  ReadBack r;
  auto src = FileSource::open(path);
  if (!src) return {{}, 0, false};
  auto in = AvInput::open(**src);
  if (!in) return {{}, 0, false};
  AVFormatContext* fmt = (*in)->get();
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    r.codecs.push_back(fmt->streams[i]->codecpar->codec_id);
  AVCodecContext* vpx = nullptr;
  const AVCodec* libvpx = avcodec_find_decoder_by_name("libvpx");
  if (libvpx && !r.codecs.empty() && r.codecs[0] == AV_CODEC_ID_VP8) {
    vpx = avcodec_alloc_context3(libvpx);
    avcodec_parameters_to_context(vpx, fmt->streams[0]->codecpar);
    if (avcodec_open2(vpx, libvpx, nullptr) < 0) avcodec_free_context(&vpx);
  }
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  for (;;) {
    const int err = av_read_frame(fmt, pkt);
    if (err == AVERROR_EOF) break;
    if (err < 0) {
      r.clean = false;
      break;
    }
    ++r.packets;
    if (pkt->flags & AV_PKT_FLAG_CORRUPT) r.clean = false;
    if (vpx && pkt->stream_index == 0) {
      if (avcodec_send_packet(vpx, pkt) < 0) ++r.bad_pictures;
      while (avcodec_receive_frame(vpx, frame) >= 0) av_frame_unref(frame);
    }
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&vpx);
  return r;
}

class RepairTest : public test::HelperSuite {
 protected:
  static void SetUpTestSuite() {
    av_log_set_level(AV_LOG_QUIET);
    make_folder();
    const std::string d = dir_->path();
    ASSERT_TRUE(test::ffmpeg({"-f",
                              "lavfi",
                              "-i",
                              "testsrc2=size=320x240:rate=25",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=440:sample_rate=48000",
                              "-t",
                              "6",
                              "-c:v",
                              "libvpx",
                              "-deadline",
                              "realtime",
                              "-b:v",
                              "1M",
                              "-c:a",
                              "libopus",
                              "-g",
                              "25",
                              d + "/clean.webm"}));
    // Bytes overwritten all through the file past its header, as a bad download leaves them.
    std::string bytes = test::read_file(d + "/clean.webm");
    uint64_t x = 11;
    auto next = [&x] { return x = (x * 1103515245 + 12345) % 2147483648; };
    for (int i = 0; i < 1000; ++i) bytes[2000 + next() % (bytes.size() - 2000)] = char(next());
    test::write_file(d + "/bit-errors.webm", bytes);
    ASSERT_TRUE(test::make_small_mp4(d + "/small.mp4", 2));
    test::write_file(d + "/notes.mp4", std::string(5000, 'x'));
  }
  static HelperOptions options() {
    HelperOptions o;
    o.program = ORVENA_MEDIA_HELPER;
    return o;
  }
  // The page's call: the repaired file's path, or the error.
  static Result<std::string> call(FactsService& service, const std::string& file) {
    commands::HostState state;
    state.facts = &service;
    Result<std::string> out = make_error("unanswered");
    EXPECT_TRUE(commands::handle(state, "repair_media", {{"path", file}},
                                 [&](Result<std::string> r) { out = r; }, {}));
    if (!out) return out;
    return nlohmann::json::parse(*out).get<std::string>();
  }
  static std::vector<std::string> names(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(RepairTest, ADamagedWebmBecomesACleanOneWithTheSameStreams) {
  test::TestHome home;
  FactsService service(options());
  const ReadBack damaged = read_back(path("bit-errors.webm"));
  ASSERT_GT(damaged.bad_pictures, 0) << "the damage must show";

  auto r = call(service, path("bit-errors.webm"));
  ASSERT_TRUE(r) << r.error().message;
  const fs::path out = *r;
  EXPECT_EQ(out.parent_path().filename(), "repaired");
  EXPECT_EQ(out.extension(), ".webm");
  const ReadBack fixed = read_back(out);
  EXPECT_TRUE(fixed.clean);
  // Every picture decodes, the first one included. (Whether the container flags that first
  // one as a key frame is not asked: the damage can flip a block's flag bit either way.)
  EXPECT_EQ(fixed.bad_pictures, 0);
  EXPECT_EQ(fixed.codecs, (std::vector<AVCodecID>{AV_CODEC_ID_VP8, AV_CODEC_ID_OPUS}));
  // More than half of the six seconds survive: 150 pictures and 300 sound packets went in. (How
  // many exactly varies: the encoder's realtime mode adapts to the machine's speed, so the
  // damage hits other pictures on another run; a damaged key frame costs the second up to the
  // next one.)
  EXPECT_GT(fixed.packets, 150);
  // Nothing half-written is left beside it, and the same file asks for no second repair.
  EXPECT_EQ(names(out.parent_path()), std::vector<std::string>{out.filename()});
  // An unfinished copy of a program killed mid-repair goes with the next repair; one that may
  // still be being written stays.
  const std::string stale = out.parent_path() / ".0123-1.part";
  const std::string fresh = out.parent_path() / ".4567-2.part";
  test::write_file(stale, "half");
  test::write_file(fresh, "half");
  const struct timeval long_ago[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimes(stale.c_str(), long_ago), 0);
  ASSERT_TRUE(call(service, path("small.mp4")));
  EXPECT_FALSE(test::exists(stale));
  EXPECT_TRUE(test::exists(fresh));
  auto again = call(service, path("bit-errors.webm"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *r);
  EXPECT_EQ(service.helpers_started(), 1u);
}

TEST_F(RepairTest, AnMp4GoesToMatroska) {
  test::TestHome home;
  FactsService service(options());
  auto r = call(service, path("small.mp4"));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(fs::path(*r).extension(), ".mkv");
  const ReadBack back = read_back(*r);
  EXPECT_TRUE(back.clean);
  EXPECT_EQ(back.codecs, std::vector<AVCodecID>{AV_CODEC_ID_H264});
  EXPECT_GT(back.packets, 0);
}

TEST_F(RepairTest, WhatCannotBeRepairedAnswersAnErrorAndLeavesNothing) {
  test::TestHome home;
  // Sparse: one byte over the limit costs no disk space.
  const std::string huge = path("huge.webm");
  test::write_file(huge, "");
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(protocol::kMaxRepairInput + 1)), 0);
  FactsService service(options());
  const std::pair<std::string, const char*> cases[] = {
      {path("notes.mp4"), "not a media file"},
      {path("missing.webm"), "No such file"},
      {huge, "too large"},
      {dir_->path(), "not a regular file"},
  };
  for (const auto& [file, reason] : cases) {
    auto r = call(service, file);
    ASSERT_FALSE(r) << file;
    EXPECT_NE(r.error().message.find(reason), std::string::npos)
        << file << ": " << r.error().message;
  }
  EXPECT_EQ(names(home.cache + "/" + platform::kAppIdentifier + "/repaired"),
            std::vector<std::string>{});
  // A repair that overruns its limit is stopped, and its unfinished file goes with it.
  HelperOptions slow = options();
  slow.repair_limit = std::chrono::milliseconds(1);
  FactsService hurried(slow);
  auto late = call(hurried, path("bit-errors.webm"));
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "the media helper took too long and was stopped");
  EXPECT_TRUE(call(service, path("small.mp4")));
  auto folder = names(home.cache + "/" + platform::kAppIdentifier + "/repaired");
  ASSERT_EQ(folder.size(), 1u);
  EXPECT_EQ(fs::path(folder[0]).extension(), ".mkv");
}

}  // namespace
}  // namespace orvena::facts
