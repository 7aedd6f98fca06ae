#include "facts/thumbnail.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "facts/av_input.h"
#include "facts/av_ptr.h"
#include "facts/probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace orvena::facts {
namespace {

// The scaler, freed by its own function (the decoders' owners are in av_ptr.h).
struct ScalerFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using ScalerPtr = std::unique_ptr<SwsContext, ScalerFree>;

// A damaged stretch of a file may hold a few key frames that do not decode; past these many the
// point is given up rather than read on towards the end of the file.
constexpr int kKeyFramesPerPoint = 3;
// Packets of other streams and skipped frames read while looking for one key frame.
constexpr int kPacketsPerPoint = 2000;

// The picture stream a thumbnail shows: the demuxer's best one that is not cover art.
int picture_stream(AVFormatContext* fmt) {
  int best = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0 && !(fmt->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) return best;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
        !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// A decoder that does the least work one still picture needs: key frames only, no loop filter,
// one thread (two helpers already keep two cores busy), and reduced resolution where the codec
// can decode at a power-of-two fraction of its size.
Result<CodecPtr> open_decoder(const AVStream* st) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return make_error("unsupported video codec");
  CodecPtr ctx(avcodec_alloc_context3(codec));
  if (!ctx) return make_error("out of memory");
  int err = avcodec_parameters_to_context(ctx.get(), st->codecpar);
  if (err < 0) return make_error("unreadable video stream (" + av_error_text(err) + ")");
  ctx->thread_count = 1;
  ctx->skip_frame = AVDISCARD_NONKEY;
  ctx->skip_loop_filter = AVDISCARD_ALL;
  ctx->flags2 |= AV_CODEC_FLAG2_FAST;
  int lowres = 0;
  while (lowres < codec->max_lowres && (st->codecpar->width >> (lowres + 1)) >= kThumbWidth) {
    ++lowres;
  }
  ctx->lowres = lowres;
  err = avcodec_open2(ctx.get(), codec, nullptr);
  if (err < 0) return make_error("unsupported video codec (" + av_error_text(err) + ")");
  return ctx;
}

double duration_of(const AVFormatContext* fmt, const AVStream* st) {
  if (fmt->duration > 0) return static_cast<double>(fmt->duration) / AV_TIME_BASE;
  if (st->duration > 0) return static_cast<double>(st->duration) * av_q2d(st->time_base);
  return 0;
}

class FrameGrabber {
 public:
  FrameGrabber(AVFormatContext* fmt, int stream, AVCodecContext* codec)
      : fmt_(fmt),
        stream_(stream),
        codec_(codec),
        packet_(av_packet_alloc()),
        frame_(av_frame_alloc()) {}

  // The key frame at or before `seconds`, decoded; null when there is none that decodes.
  AVFrame* at(double seconds, bool first) {
    if (!seek(seconds, first)) return nullptr;
    int keys = 0;
    for (int n = 0; n < kPacketsPerPoint && keys < kKeyFramesPerPoint; ++n) {
      av_packet_unref(packet_.get());
      if (av_read_frame(fmt_, packet_.get()) < 0) return nullptr;
      if (packet_->stream_index != stream_ || !(packet_->flags & AV_PKT_FLAG_KEY)) continue;
      ++keys;
      if (decode_one()) return frame_.get();
    }
    return nullptr;
  }

  // How far before `seconds` the key frame of the last at() lay.
  double key_gap(double seconds) const {
    if (frame_->best_effort_timestamp == AV_NOPTS_VALUE) return 0;
    const AVStream* st = fmt_->streams[stream_];
    int64_t ts = frame_->best_effort_timestamp;
    if (st->start_time != AV_NOPTS_VALUE) ts -= st->start_time;
    return seconds - static_cast<double>(ts) * av_q2d(st->time_base);
  }

  // The frame shown at `seconds`, decoded from the key frame before it through every frame in
  // between: the dear way, for files whose key frames are far apart and all dark.
  AVFrame* exact(double seconds, bool first) {
    AVStream* st = fmt_->streams[stream_];
    st->discard = AVDISCARD_DEFAULT;
    codec_->skip_frame = AVDISCARD_DEFAULT;
    codec_->skip_loop_filter = AVDISCARD_DEFAULT;
    if (!seek(seconds, first)) return nullptr;
    const int64_t target = to_ts(seconds);
    avcodec_flush_buffers(codec_);
    bool got = false;
    for (int n = 0; n < kPacketsPerPoint * 4; ++n) {
      av_packet_unref(packet_.get());
      const bool end = av_read_frame(fmt_, packet_.get()) < 0;
      if (!end && packet_->stream_index != stream_) continue;
      avcodec_send_packet(codec_, end ? nullptr : packet_.get());
      for (;;) {
        av_frame_unref(last_.get());
        if (avcodec_receive_frame(codec_, last_.get()) < 0) break;
        av_frame_unref(frame_.get());
        av_frame_move_ref(frame_.get(), last_.get());
        got = true;
        if (frame_->best_effort_timestamp != AV_NOPTS_VALUE &&
            frame_->best_effort_timestamp >= target) {
          return frame_.get();
        }
      }
      if (end) break;
    }
    return got ? frame_.get() : nullptr;
  }

 private:
  int64_t to_ts(double seconds) const {
    const AVStream* st = fmt_->streams[stream_];
    int64_t ts = static_cast<int64_t>(std::llround(seconds / av_q2d(st->time_base)));
    if (st->start_time != AV_NOPTS_VALUE) ts += st->start_time;
    return ts;
  }

  // A file that cannot seek still shows its opening picture, for the first point only.
  bool seek(double seconds, bool first) {
    if (!packet_ || !frame_ || !last_) return false;
    return av_seek_frame(fmt_, stream_, to_ts(seconds), AVSEEK_FLAG_BACKWARD) >= 0 || first;
  }

  // The one key frame in the packet: sent, then drained at once, so that a decoder holding
  // pictures back for reordering gives it up without being fed the frames that follow.
  bool decode_one() {
    avcodec_flush_buffers(codec_);
    if (avcodec_send_packet(codec_, packet_.get()) < 0) return false;
    avcodec_send_packet(codec_, nullptr);
    bool got = false;
    for (;;) {
      av_frame_unref(frame_.get());
      if (avcodec_receive_frame(codec_, frame_.get()) < 0) break;
      if (frame_->width > 0 && frame_->height > 0) {
        got = true;
        break;
      }
    }
    return got;
  }

  AVFormatContext* fmt_;
  int stream_;
  AVCodecContext* codec_;
  PacketPtr packet_;
  FramePtr frame_;
  FramePtr last_{av_frame_alloc()};
};

// Scales decoded pictures to packed RGB at the size the thumbnail has before it is turned.
class Scaler {
 public:
  Result<RgbImage> scale(const AVFrame* frame, int width, int height, int flags) {
    const auto format = static_cast<AVPixelFormat>(frame->format);
    ctx_.reset(sws_getCachedContext(ctx_.release(), frame->width, frame->height, format, width,
                                    height, AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr));
    if (!ctx_) return make_error("unsupported picture format");
    // Pictures say which matrix and range their colours use; HD video is BT.709 where the
    // scaler would assume BT.601.
    const int space = frame->colorspace == AVCOL_SPC_UNSPECIFIED
                          ? (frame->height >= 720 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M)
                          : frame->colorspace;
    const int full = frame->color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                     format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    sws_setColorspaceDetails(ctx_.get(), sws_getCoefficients(space), full,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    RgbImage out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    uint8_t* planes[4] = {out.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 3, 0, 0, 0};
    if (sws_scale(ctx_.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <=
        0) {
      return make_error("the picture could not be scaled");
    }
    return out;
  }

 private:
  ScalerPtr ctx_;
};

// The brightness of the picture as the 24 x 14 reduction shows it.
double sample_brightness(const RgbImage& image) {
  ScalerPtr ctx(sws_getContext(image.width, image.height, AV_PIX_FMT_RGB24, kSampleWidth,
                               kSampleHeight, AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr,
                               nullptr));
  if (!ctx) return mean_brightness(image.pixels.data(), image.width, image.height, image.width * 3);
  uint8_t sample[kSampleWidth * kSampleHeight * 3];
  const uint8_t* src[4] = {image.pixels.data(), nullptr, nullptr, nullptr};
  int src_stride[4] = {image.width * 3, 0, 0, 0};
  uint8_t* dst[4] = {sample, nullptr, nullptr, nullptr};
  int dst_stride[4] = {kSampleWidth * 3, 0, 0, 0};
  sws_scale(ctx.get(), src, src_stride, 0, image.height, dst, dst_stride);
  return mean_brightness(sample, kSampleWidth, kSampleHeight, kSampleWidth * 3);
}

}  // namespace

double thumb_seek_time(double d, double f) {
  const double duration = std::isfinite(d) && d > 0 ? d : 0;
  return std::min(std::max(duration * f, 1.0), std::max(0.5, duration - 1));
}

int thumb_height(int shown_width, int shown_height) {
  const double w = shown_width > 0 ? shown_width : 16;
  const double h = shown_height > 0 ? shown_height : 9;
  return std::max(1, static_cast<int>(std::lround(kThumbWidth * h / w)));
}

double mean_brightness(const uint8_t* rgb, int width, int height, int stride) {
  if (width <= 0 || height <= 0) return 0;
  double sum = 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* p = rgb + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < width; ++x, p += 3) sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
  }
  return sum / (static_cast<double>(width) * height);
}

RgbImage rotate_clockwise(const RgbImage& in, int clockwise) {
  if (clockwise != 90 && clockwise != 180 && clockwise != 270) return in;
  const int w = in.width, h = in.height;
  RgbImage out;
  out.width = clockwise == 180 ? w : h;
  out.height = clockwise == 180 ? h : w;
  out.pixels.resize(in.pixels.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int dx, dy;
      if (clockwise == 90) {
        dx = h - 1 - y;
        dy = x;
      } else if (clockwise == 180) {
        dx = w - 1 - x;
        dy = h - 1 - y;
      } else {
        dx = y;
        dy = w - 1 - x;
      }
      const uint8_t* s = &in.pixels[(static_cast<size_t>(y) * w + x) * 3];
      uint8_t* d = &out.pixels[(static_cast<size_t>(dy) * out.width + dx) * 3];
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
  return out;
}

Result<Thumbnail> make_thumbnail(ByteSource& source) {
  auto in = AvInput::open(source);
  if (!in) return in.error();
  AVFormatContext* fmt = (*in)->get();
  const int index = picture_stream(fmt);
  if (index < 0) return make_error("no video stream");
  AVStream* st = fmt->streams[index];
  // The demuxer hands over only the picture stream's key frames where it can tell them apart.
  for (unsigned i = 0; i < fmt->nb_streams; ++i) fmt->streams[i]->discard = AVDISCARD_ALL;
  st->discard = AVDISCARD_NONKEY;
  auto codec = open_decoder(st);
  if (!codec) return codec.error();

  // The size the picture is shown at: square pixels, then turned upright.
  const int rotation = stream_rotation(st);
  const bool sideways = rotation == 90 || rotation == 270;
  int shown_w = st->codecpar->width, shown_h = st->codecpar->height;
  const AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
  if (sar.num > 0 && sar.den > 0 && shown_w > 0) {
    shown_w = static_cast<int>(std::lround(shown_w * av_q2d(sar)));
  }
  if (sideways) std::swap(shown_w, shown_h);
  const int out_h = thumb_height(shown_w, shown_h);
  const int scaled_w = sideways ? out_h : kThumbWidth;
  const int scaled_h = sideways ? kThumbWidth : out_h;

  const double duration = duration_of(fmt, st);
  FrameGrabber grabber(fmt, index, codec->get());
  Scaler scaler;
  RgbImage best;
  double best_bright = -1;
  bool first = true;
  auto consider = [&](AVFrame* frame) {
    if (!frame) return false;
    auto image = scaler.scale(frame, scaled_w, scaled_h, SWS_BILINEAR);
    if (!image) return false;
    const double bright = sample_brightness(*image);
    if (bright > best_bright) {
      best = std::move(*image);
      best_bright = bright;
    }
    return bright > kBrightEnough;
  };
  // Key frames first: nearly always one of them is bright enough.
  bool done = false;
  std::vector<double> far_points;
  for (double f : kSeekFractions) {
    const double t = thumb_seek_time(duration, f);
    AVFrame* frame = grabber.at(t, first);
    first = false;
    if (frame && grabber.key_gap(t) > 0.5) far_points.push_back(t);
    if ((done = consider(frame))) break;
  }
  // Long groups of pictures can leave every point on the same dark opening key frame; then the
  // points themselves are decoded, as a player seeking there would show them.
  for (size_t i = 0; !done && i < far_points.size(); ++i) {
    done = consider(grabber.exact(far_points[i], false));
  }
  if (best_bright < 0) return make_error("no picture could be decoded");
  RgbImage upright = rotate_clockwise(best, rotation);
  auto jpeg = encode_jpeg(upright, kThumbQuality);
  if (!jpeg) return jpeg.error();
  return Thumbnail{std::move(*jpeg), upright.width, upright.height, duration};
}

}  // namespace orvena::facts
