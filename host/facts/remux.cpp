#include "facts/remux.h"

#include <memory>
#include <vector>

#include "facts/av_input.h"
#include "facts/av_ptr.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

namespace orvena::facts {
namespace {

constexpr int kIoBuffer = 64 * 1024;
// Read errors in a row after which the rest of the file counts as lost.
constexpr int kErrorsInARow = 1000;

// The decoder the web engine's media framework uses for the codec where it is a different one
// than libavcodec's own (VP8 and VP9 go through libvpx there), so that a frame is judged as the
// engine will judge it.
const AVCodec* engine_decoder(AVCodecID id) {
  const char* name = id == AV_CODEC_ID_VP8 ? "libvpx" : id == AV_CODEC_ID_VP9 ? "libvpx-vp9" : "";
  const AVCodec* c = *name ? avcodec_find_decoder_by_name(name) : nullptr;
  return c ? c : avcodec_find_decoder(id);
}

// Decodes a picture stream's packets as they are copied, and lets through only what decodes: a
// stream must begin with a whole key frame, or the engine's decoder gives up before the first
// picture, and a frame that fails is followed by nothing until the next good key frame, since
// the frames after it refer to a picture that was never made.
class FrameCheck {
 public:
  static std::unique_ptr<FrameCheck> open(const AVStream* st) {
    const AVCodec* codec = engine_decoder(st->codecpar->codec_id);
    if (!codec) return nullptr;
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0) return nullptr;
    // Slice threads only: with frame threads an error surfaces with a later packet.
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_SLICE;
    ctx->err_recognition |= AV_EF_EXPLODE;
    ctx->skip_loop_filter = AVDISCARD_ALL;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return nullptr;
    auto check = std::unique_ptr<FrameCheck>(new FrameCheck(std::move(ctx)));
    if (!check->frame_) return nullptr;
    return check;
  }

  bool accept(const AVPacket* pkt) {
    if (!synced_ && !(pkt->flags & AV_PKT_FLAG_KEY)) return false;
    bool ok = avcodec_send_packet(codec_.get(), pkt) >= 0;
    for (int err = 0; ok;) {
      err = avcodec_receive_frame(codec_.get(), frame_.get());
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) break;
      if (err < 0) ok = false;
      if (err >= 0 && (frame_->decode_error_flags || (frame_->flags & AV_FRAME_FLAG_CORRUPT))) {
        ok = false;
      }
      av_frame_unref(frame_.get());
    }
    if (!ok) {
      // Pictures held for reordering belong to the broken stretch as well.
      avcodec_flush_buffers(codec_.get());
      synced_ = false;
      return false;
    }
    synced_ = true;
    return true;
  }

 private:
  explicit FrameCheck(CodecPtr codec) : codec_(std::move(codec)), frame_(av_frame_alloc()) {}
  CodecPtr codec_;
  FramePtr frame_;
  bool synced_ = false;
};

// The output's I/O: every byte the muxer writes goes through the platform layer at the position
// the muxer asks for, since the Matroska muxer goes back to fill in sizes, duration and cues.
class Output {
 public:
  explicit Output(const platform::Descriptor& file) : file_(file) {}
  ~Output() {
    if (format_) {
      if (format_->pb) {
        av_freep(&format_->pb->buffer);
        avio_context_free(&format_->pb);
      }
      avformat_free_context(format_);
    }
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  Result<AVFormatContext*> open(const char* muxer) {
    if (avformat_alloc_output_context2(&format_, nullptr, muxer, nullptr) < 0 || !format_) {
      return make_error("no muxer for the repaired file");
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (!buffer) return make_error("out of memory");
    format_->pb =
        avio_alloc_context(buffer, kIoBuffer, 1, this, nullptr, &Output::write, &Output::seek);
    if (!format_->pb) {
      av_free(buffer);
      return make_error("out of memory");
    }
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    return format_;
  }
  bool failed() const { return failed_; }

 private:
  const platform::Descriptor& file_;
  AVFormatContext* format_ = nullptr;
  uint64_t position_ = 0;
  uint64_t end_ = 0;
  bool failed_ = false;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
  static int write(void* opaque, const uint8_t* buf, int size){
#else
  static int write(void* opaque, uint8_t* buf, int size) {
#endif
      auto* self = static_cast<Output*>(opaque);
  if (!platform::write_at(self->file_, buf, static_cast<size_t>(size), self->position_)) {
    self->failed_ = true;
    return AVERROR(EIO);
  }
  self->position_ += static_cast<uint64_t>(size);
  if (self->position_ > self->end_) self->end_ = self->position_;
  return size;
}

static int64_t
seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<Output*>(opaque);
  const AvSeek to = av_seek_target(self->position_, self->end_, offset, whence);
  if (to.moves) self->position_ = static_cast<uint64_t>(to.value);
  return to.value;
}
};  // namespace

bool webm_codec(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_VP9:
    case AV_CODEC_ID_AV1:
    case AV_CODEC_ID_OPUS:
    case AV_CODEC_ID_VORBIS:
    case AV_CODEC_ID_WEBVTT:
      return true;
    default:
      return false;
  }
}

bool kept_kind(const AVStream* st) {
  const AVMediaType t = st->codecpar->codec_type;
  if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
  if (st->codecpar->codec_id == AV_CODEC_ID_NONE) return false;
  return t == AVMEDIA_TYPE_VIDEO || t == AVMEDIA_TYPE_AUDIO || t == AVMEDIA_TYPE_SUBTITLE;
}

// Per kept stream: where it goes and the last decoding time written, in the input's time base.
struct Track {
  int out = -1;
  int64_t last_dts = AV_NOPTS_VALUE;
  std::unique_ptr<FrameCheck> check;  // picture streams whose decoder opens
};

}  // namespace orvena::facts

Result<std::string> remux_clean(ByteSource& source, const platform::Descriptor& out) {
  if (source.size() > protocol::kMaxRepairInput)
    return make_error("the file is too large to repair");
  auto input = AvInput::open(source);
  if (!input) return input.error();
  AVFormatContext* in = (*input)->get();
  in->flags |= AVFMT_FLAG_DISCARD_CORRUPT;

  std::vector<Track> tracks(in->nb_streams);
  bool webm = true, video = false;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    if (!kept_kind(in->streams[i])) continue;
    webm = webm && webm_codec(in->streams[i]->codecpar->codec_id);
    video = video || in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
  }
  if (!video) return make_error("no video stream to repair");

  Output output(out);
  auto opened = output.open(webm ? "webm" : "matroska");
  if (!opened) return opened.error();
  AVFormatContext* mux = *opened;
  for (unsigned i = 0; i < in->nb_streams; ++i) {
    const AVStream* from = in->streams[i];
    if (!kept_kind(from)) continue;
    AVStream* to = avformat_new_stream(mux, nullptr);
    if (!to) return make_error("out of memory");
    if (avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
      return make_error("out of memory");
    // The input container's codec tag means nothing in Matroska.
    to->codecpar->codec_tag = 0;
    to->time_base = from->time_base;
    to->disposition = from->disposition;
    if (from->metadata) av_dict_copy(&to->metadata, from->metadata, 0);
    tracks[i].out = to->index;
    if (from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) tracks[i].check = FrameCheck::open(from);
  }
  int err = avformat_write_header(mux, nullptr);
  if (err < 0)
    return make_error("the repaired file cannot be started (" + av_error_text(err) + ")");

  PacketPtr pkt(av_packet_alloc());
  if (!pkt) return make_error("out of memory");
  int errors = 0;
  int64_t written = 0;
  for (;;) {
    av_packet_unref(pkt.get());
    err = av_read_frame(in, pkt.get());
    if (err == AVERROR_EOF) break;
    if (err == AVERROR(EIO)) return make_error("the file cannot be read");
    if (err < 0) {
      // The demuxer resyncs on the next readable element; a stretch that never ends is the
      // file's end as far as a player is concerned.
      if (++errors > kErrorsInARow) break;
      continue;
    }
    errors = 0;
    if (pkt->stream_index < 0 || static_cast<unsigned>(pkt->stream_index) >= tracks.size())
      continue;
    Track& t = tracks[static_cast<size_t>(pkt->stream_index)];
    if (t.out < 0 || pkt->size <= 0 || (pkt->flags & AV_PKT_FLAG_CORRUPT)) continue;
    if (t.check && !t.check->accept(pkt.get())) continue;
    // A packet without a time follows the one before it; one that goes back in time sits just
    // after it, so the muxer and the engine see times that only run forwards.
    if (pkt->dts == AV_NOPTS_VALUE) pkt->dts = pkt->pts;
    if (pkt->dts == AV_NOPTS_VALUE) {
      if (t.last_dts == AV_NOPTS_VALUE) continue;
      pkt->dts = t.last_dts + 1;
    }
    if (t.last_dts != AV_NOPTS_VALUE && pkt->dts <= t.last_dts) pkt->dts = t.last_dts + 1;
    if (pkt->pts == AV_NOPTS_VALUE || pkt->pts < pkt->dts) pkt->pts = pkt->dts;
    t.last_dts = pkt->dts;
    const AVStream* from = in->streams[pkt->stream_index];
    av_packet_rescale_ts(pkt.get(), from->time_base, mux->streams[t.out]->time_base);
    pkt->stream_index = t.out;
    pkt->pos = -1;
    err = av_interleaved_write_frame(mux, pkt.get());
    if (output.failed()) return make_error("the repaired file cannot be written");
    // A packet the muxer will not place is one more lost packet, not a lost file.
    if (err >= 0) ++written;
  }
  err = av_write_trailer(mux);
  if (err < 0 || output.failed()) return make_error("the repaired file cannot be finished");
  if (written == 0) return make_error("nothing in the file could be read");
  avio_flush(mux->pb);
  return std::string(webm ? "webm" : "mkv");
}

}  // namespace orvena::facts
