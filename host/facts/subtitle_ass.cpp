// An embedded text subtitle stream as one ASS script. libavcodec's text subtitle decoders
// (SubRip, ASS/SSA, WebVTT, mov_text) all hand their cues over as ASS events, so one path
// serves every format the containers carry.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/text.h"
#include "facts/av_input.h"
#include "facts/av_ptr.h"
#include "facts/probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace orvena::facts {
namespace {

constexpr std::string_view kEventsFormat =
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text";

// The script head for a stream whose decoder gives none: one plain style, the size libavcodec's
// own decoders assume.
constexpr std::string_view kDefaultHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 384\n"
    "PlayResY: 288\n"
    "ScaledBorderAndShadow: yes\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
    "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
    "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
    "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n"
    "\n"
    "[Events]\n";

// Frees the rectangles a decode call filled, also on early return.
struct SubtitleHolder {
  AVSubtitle sub{};
  bool filled = false;
  ~SubtitleHolder() {
    if (filled) avsubtitle_free(&sub);
  }
};

struct Event {
  int64_t start_ms;
  int64_t end_ms;    // -1: the stream did not say
  std::string rest;  // Layer, then Style..Text, as the decoder wrote them
  std::string layer;
};

// H:MM:SS.cc, the ASS time form (centiseconds, rounded).
std::string ass_time(int64_t ms) {
  if (ms < 0) ms = 0;
  int64_t cs = (ms + 5) / 10;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRId64 ":%02d:%02d.%02d", cs / 360000,
                static_cast<int>(cs / 6000 % 60), static_cast<int>(cs / 100 % 60),
                static_cast<int>(cs % 100));
  return buf;
}

// A decoder event is "ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text"; false
// for anything shorter.
bool split_event(std::string_view ass, Event& e) {
  auto first = ass.find(',');
  if (first == std::string_view::npos) return false;
  auto second = ass.find(',', first + 1);
  if (second == std::string_view::npos) return false;
  e.layer = std::string(ass.substr(first + 1, second - first - 1));
  // A line break inside a cue would end its Dialogue line early; ASS writes it as \N.
  for (char c : ass.substr(second + 1)) {
    if (c == '\r') continue;
    if (c == '\n') {
      e.rest += "\\N";
    } else {
      e.rest += c;
    }
  }
  return true;
}

std::string script_head(const AVCodecContext* ctx) {
  std::string head;
  if (ctx->subtitle_header && ctx->subtitle_header_size > 0) {
    head.assign(reinterpret_cast<const char*>(ctx->subtitle_header),
                static_cast<size_t>(ctx->subtitle_header_size));
    // A header stops at its first NUL, as libass reads it.
    head.resize(std::min(head.size(), head.find('\0')));
  } else {
    head = kDefaultHeader;
  }
  // Line ends as one kind; the events below use "\n".
  std::string out;
  out.reserve(head.size());
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '\r') {
      if (i + 1 < head.size() && head[i + 1] == '\n') continue;
      out += '\n';
    } else {
      out += head[i];
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  out += '\n';
  if (out.find("[Events]") == std::string::npos) out += "\n[Events]\n";
  if (out.find("Format: Layer") == std::string::npos ||
      out.rfind("[Events]") > out.rfind("Format: Layer")) {
    out += kEventsFormat;
    out += '\n';
  }
  return out;
}

}  // namespace

Result<std::string> embedded_subtitle_ass(ByteSource& source, int index) {
  auto in = AvInput::open(source);
  if (!in) return in.error();
  AVFormatContext* fmt = (*in)->get();
  if (index < 0 || static_cast<unsigned>(index) >= fmt->nb_streams) {
    return make_error("no stream " + std::to_string(index) + " in this file");
  }
  AVStream* st = fmt->streams[index];
  if (st->codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE) {
    return make_error("stream " + std::to_string(index) + " is not a subtitle stream");
  }
  const AVCodecDescriptor* desc = avcodec_descriptor_get(st->codecpar->codec_id);
  if (desc && (desc->props & AV_CODEC_PROP_BITMAP_SUB)) return make_error("bitmap");
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) {
    return make_error(std::string("no decoder for ") + avcodec_get_name(st->codecpar->codec_id));
  }
  CodecPtr ctx(avcodec_alloc_context3(codec));
  PacketPtr pkt(av_packet_alloc());
  if (!ctx || !pkt) return make_error("out of memory");
  int err = avcodec_parameters_to_context(ctx.get(), st->codecpar);
  if (err < 0) return make_error("subtitle stream unreadable (" + av_error_text(err) + ")");
  ctx->pkt_timebase = st->time_base;
  if ((err = avcodec_open2(ctx.get(), codec, nullptr)) < 0) {
    return make_error("subtitle stream unreadable (" + av_error_text(err) + ")");
  }
  // Only this stream's packets are wanted; the demuxer skips the rest without handing them up.
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    if (static_cast<int>(i) != index) fmt->streams[i]->discard = AVDISCARD_ALL;
  }
  if (fmt->start_time != AV_NOPTS_VALUE && fmt->start_time > 0) {
    avformat_seek_file(fmt, -1, INT64_MIN, 0, 0, 0);
  }

  std::vector<Event> events;
  while ((err = av_read_frame(fmt, pkt.get())) >= 0) {
    if (pkt->stream_index == index && pkt->pts != AV_NOPTS_VALUE) {
      SubtitleHolder holder;
      int got = 0;
      int used = avcodec_decode_subtitle2(ctx.get(), &holder.sub, &got, pkt.get());
      holder.filled = got != 0;
      if (used >= 0 && got) {
        const int64_t pts_ms = av_rescale_q(pkt->pts, st->time_base, AVRational{1, 1000});
        const int64_t duration_ms =
            pkt->duration > 0 ? av_rescale_q(pkt->duration, st->time_base, AVRational{1, 1000})
                              : -1;
        for (unsigned r = 0; r < holder.sub.num_rects; ++r) {
          const AVSubtitleRect* rect = holder.sub.rects[r];
          if (rect->type != SUBTITLE_ASS || !rect->ass) continue;
          Event e;
          if (!split_event(rect->ass, e)) continue;
          e.start_ms = pts_ms + holder.sub.start_display_time;
          if (holder.sub.end_display_time > holder.sub.start_display_time &&
              holder.sub.end_display_time != UINT32_MAX) {
            e.end_ms = pts_ms + holder.sub.end_display_time;
          } else {
            e.end_ms = duration_ms >= 0 ? pts_ms + duration_ms : -1;
          }
          events.push_back(std::move(e));
        }
      }
    }
    av_packet_unref(pkt.get());
  }
  if (err != AVERROR_EOF && events.empty()) {
    return make_error("subtitle stream unreadable (" + av_error_text(err) + ")");
  }

  // Cues in time order; the containers store them so, a damaged file may not.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.start_ms < b.start_ms; });
  // A cue without an end lasts until the next one starts (at most five seconds).
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].end_ms >= 0) continue;
    int64_t end = events[i].start_ms + 5000;
    if (i + 1 < events.size() && events[i + 1].start_ms > events[i].start_ms) {
      end = std::min(end, events[i + 1].start_ms);
    }
    events[i].end_ms = end;
  }

  std::string out = script_head(ctx.get());
  for (const auto& e : events) {
    out += "Dialogue: ";
    out += e.layer;
    out += ',';
    out += ass_time(e.start_ms);
    out += ',';
    out += ass_time(e.end_ms);
    out += ',';
    out += e.rest;
    out += '\n';
  }
  return text::sanitize_utf8(out);
}

}  // namespace orvena::facts
