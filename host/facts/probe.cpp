/*
 * Opens a source through AvInput and turns what libavformat learned about it into one ordered JSON
 * object: container values first, then an object per stream, then the chapters. media_facts drives
 * this and reads no packets itself after the open. Small helpers turn libav's various marks for
 * "unknown" into JSON null, so those marks do not reach the answer as numbers. The rotation takes
 * its own path, from the stream's side data through stream_rotation to clockwise_rotation.
 */
#include "facts/probe.h"

#include <cmath>
#include <cstring>

#include "common/text.h"
#include "facts/av_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace orvena::facts {
namespace {

using OJson = nlohmann::ordered_json;

// libavformat moved the streams' side data into the codec parameters in 60.15 (FFmpeg 6.1) and
// dropped av_stream_get_side_data in 61. Delete the old branch once Debian 12 is no longer built.
namespace compat {
// The returned bytes still belong to the stream, so callers must not free them. The newer branch
// leaves *size untouched when there is no matrix.
const uint8_t* display_matrix(const AVStream* st, size_t* size) {
#if LIBAVFORMAT_VERSION_INT >= AV_VERSION_INT(60, 15, 100)
  const AVPacketSideData* sd = av_packet_side_data_get(
      st->codecpar->coded_side_data, st->codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
  if (!sd) return nullptr;
  *size = sd->size;
  return sd->data;
#else
  return av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, size);
#endif
}
}  // namespace compat

OJson text_or_null(const char* s) {
  // A missing string and an empty one give the same null.
  if (!s || !*s) return nullptr;
  return text::sanitize_utf8(s);
}

OJson tag(const AVDictionary* dict, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(dict, key, nullptr, 0);
  return text_or_null(e ? e->value : nullptr);
}

OJson seconds(int64_t value, AVRational base) {
  // AV_NOPTS_VALUE is the lowest int64_t, so without this test it would come out as a huge
  // negative time. A real value is scaled by its base: 4500 in 1/1000 gives 4.5.
  if (value == AV_NOPTS_VALUE) return nullptr;
  return static_cast<double>(value) * av_q2d(base);
}

OJson positive_or_null(int64_t v) { return v > 0 ? OJson(v) : OJson(nullptr); }

const char* kind_of(AVMediaType type) {
  switch (type) {
    case AVMEDIA_TYPE_VIDEO:
      return "video";
    case AVMEDIA_TYPE_AUDIO:
      return "audio";
    case AVMEDIA_TYPE_SUBTITLE:
      return "subtitle";
    case AVMEDIA_TYPE_ATTACHMENT:
      return "attachment";
    default:
      return "data";
  }
}

OJson frame_rate(const AVStream* st) {
  // The average rate wins when it is usable, and r_frame_rate stands in otherwise. The test below
  // covers that fallback too, so av_q2d never divides by zero; 30000/1001 gives about 29.97.
  AVRational r = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate
                                                                          : st->r_frame_rate;
  if (r.num <= 0 || r.den <= 0) return nullptr;
  return av_q2d(r);
}

OJson hdr_of(AVColorTransferCharacteristic trc) {
  if (trc == AVCOL_TRC_SMPTE2084) return "pq";
  if (trc == AVCOL_TRC_ARIB_STD_B67) return "hlg";
  return nullptr;
}

OJson bit_depth(const AVCodecParameters* par) {
  // par->format holds a pixel format only for video; for audio the same field is a sample format,
  // so it must not be looked up here.
  if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format));
    // The first component speaks for the whole format: yuv420p10 gives 10. Without a descriptor,
    // the raw sample bits below decide.
    if (d && d->nb_components > 0) return d->comp[0].depth;
  }
  return positive_or_null(par->bits_per_raw_sample);
}

// Every key is set for every kind of stream, with null where it does not apply, so a reader can
// rely on one shape. ordered_json keeps the keys in the order they are assigned here.
OJson stream_facts(AVFormatContext* fmt, AVStream* st) {
  const AVCodecParameters* par = st->codecpar;
  const bool video = par->codec_type == AVMEDIA_TYPE_VIDEO;
  const bool audio = par->codec_type == AVMEDIA_TYPE_AUDIO;
  const AVCodecDescriptor* desc = avcodec_descriptor_get(par->codec_id);
  OJson s;
  s["index"] = st->index;
  s["kind"] = kind_of(par->codec_type);
  s["codec"] = text::sanitize_utf8(avcodec_get_name(par->codec_id));
  s["codecName"] = text::sanitize_utf8(desc && desc->long_name ? desc->long_name : "");
  s["profile"] = text_or_null(avcodec_profile_name(par->codec_id, par->profile));
  s["language"] = tag(st->metadata, "language");
  s["title"] = tag(st->metadata, "title");
  s["default"] = (st->disposition & AV_DISPOSITION_DEFAULT) != 0;
  s["forced"] = (st->disposition & AV_DISPOSITION_FORCED) != 0;
  s["channels"] = nullptr;
  s["layout"] = nullptr;
  s["sampleRate"] = nullptr;
  if (audio) {
    s["channels"] = positive_or_null(par->ch_layout.nb_channels);
    // With an unspecified order only the number of channels is known, so "layout" stays null while
    // "channels" is still filled.
    if (par->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && par->ch_layout.nb_channels > 0) {
      char buf[128] = {};
      if (av_channel_layout_describe(&par->ch_layout, buf, sizeof buf) > 0) {
        s["layout"] = text_or_null(buf);
      }
    }
    s["sampleRate"] = positive_or_null(par->sample_rate);
  }
  s["width"] = video ? positive_or_null(par->width) : OJson(nullptr);
  s["height"] = video ? positive_or_null(par->height) : OJson(nullptr);
  s["pixelAspect"] = nullptr;
  s["frameRate"] = nullptr;
  if (video) {
    AVRational sar = av_guess_sample_aspect_ratio(fmt, st, nullptr);
    if (sar.num > 0 && sar.den > 0) {
      // Brings the ratio to lowest terms, so 128:90 is reported as [64, 45].
      av_reduce(&sar.num, &sar.den, sar.num, sar.den, 1 << 30);
      s["pixelAspect"] = OJson::array({sar.num, sar.den});
    }
    s["frameRate"] = frame_rate(st);
  }
  s["bitDepth"] = video || audio ? bit_depth(par) : OJson(nullptr);
  s["hdr"] = video ? hdr_of(par->color_trc) : OJson(nullptr);
  s["attachedPic"] = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
  return s;
}

// The rotation of the first real picture stream (cover art is shown as it is).
int rotation_of(AVFormatContext* fmt) {
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (st->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    // The first picture stream decides alone: if it has no matrix the answer is 0, even if a later
    // one has a rotation.
    return stream_rotation(st);
  }
  return 0;
}

}  // namespace

int stream_rotation(const AVStream* st) {
  size_t size = 0;
  const uint8_t* m = compat::display_matrix(st, &size);
  if (!m || size < 9 * sizeof(int32_t)) return 0;
  int32_t matrix[9];
  // Copied rather than cast, since a byte pointer promises no alignment for int32_t.
  std::memcpy(matrix, m, sizeof matrix);
  return clockwise_rotation(matrix);
}

// A matrix read as -90 becomes 90 clockwise and returns 90; one read as +90 becomes -90, is
// wrapped to 270 and returns 270. At 45 the nearest quarter is 90, which is too far off, so the
// result is 0.
int clockwise_rotation(const int32_t matrix[9]) {
  // av_display_rotation_get gives the turn the matrix applies, counter-clockwise; showing the
  // picture upright means applying it, which is the same angle clockwise negated.
  double ccw = av_display_rotation_get(matrix);
  // The angle is NaN when the matrix has a zero scale, and rounding that to an integer would have
  // no meaning.
  if (std::isnan(ccw)) return 0;
  double cw = std::fmod(-ccw, 360.0);
  if (cw < 0) cw += 360.0;
  // The remainder keeps 359 degrees, which rounds to four quarters, from being returned as 360.
  int quarter = static_cast<int>(std::lround(cw / 90.0)) % 4;
  // Only quarter turns are shown; a matrix a few degrees off one (rounding in the muxer) counts
  // as that turn, anything else as none.
  if (std::fabs(cw - quarter * 90.0) > 2.0 && std::fabs(cw - 360.0) > 2.0) return 0;
  return quarter * 90;
}

Result<nlohmann::ordered_json> media_facts(ByteSource& source) {
  auto in = AvInput::open(source);
  if (!in) return in.error();
  AVFormatContext* fmt = (*in)->get();
  OJson out;
  // The container's duration is in microseconds, so 12500000 gives 12.5. Zero and the negative
  // "unknown" mark both become null.
  out["duration"] =
      fmt->duration > 0 ? seconds(fmt->duration, AVRational{1, AV_TIME_BASE}) : OJson(nullptr);
  out["container"] = text::sanitize_utf8(fmt->iformat->name ? fmt->iformat->name : "");
  out["containerName"] =
      text::sanitize_utf8(fmt->iformat->long_name ? fmt->iformat->long_name : "");
  out["bitRate"] = positive_or_null(fmt->bit_rate);
  out["rotation"] = rotation_of(fmt);
  OJson streams = OJson::array();
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    streams.push_back(stream_facts(fmt, fmt->streams[i]));
  out["streams"] = std::move(streams);
  OJson chapters = OJson::array();
  for (unsigned i = 0; i < fmt->nb_chapters; ++i) {
    const AVChapter* c = fmt->chapters[i];
    // Chapters without a usable time base or start are dropped, so positions in the array can
    // differ from the container's own chapter numbers.
    if (c->time_base.num <= 0 || c->time_base.den <= 0) continue;
    if (c->start == AV_NOPTS_VALUE) continue;
    // An end that is unknown or lies before the start collapses onto the start: start 5000 in
    // 1/1000 with no end gives 5.0 for both.
    const int64_t end = c->end == AV_NOPTS_VALUE || c->end < c->start ? c->start : c->end;
    // Unlike a stream's title, a missing chapter title is answered as an empty string, not null.
    OJson title = tag(c->metadata, "title");
    chapters.push_back({{"start", seconds(c->start, c->time_base)},
                        {"end", seconds(end, c->time_base)},
                        {"title", title.is_null() ? OJson("") : title}});
  }
  out["chapters"] = std::move(chapters);
  return out;
}

}  // namespace orvena::facts
