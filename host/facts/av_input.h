#pragma once
// One demuxer opened over a ByteSource through a custom AVIOContext, so that every byte the
// prober sees comes through the platform layer (or from memory), never from libavformat's own
// file protocol. Owns the format context and the I/O context; one thread at a time.
#include <memory>
#include <string>

#include "common/result.h"
#include "facts/byte_source.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace orvena::facts {

class AvInput {
 public:
  // Opens and reads the stream parameters (bounded probe size and duration). The source must
  // outlive the input.
  static Result<std::unique_ptr<AvInput>> open(ByteSource& source);
  ~AvInput();
  AvInput(const AvInput&) = delete;
  AvInput& operator=(const AvInput&) = delete;

  AVFormatContext* get() const { return format_; }
  ByteSource& source() const { return source_; }

 private:
  explicit AvInput(ByteSource& source) : source_(source) {}
  ByteSource& source_;
  uint64_t position_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;

  static int read_packet(void* opaque, uint8_t* buf, int size);
  static int64_t seek(void* opaque, int64_t offset, int whence);
};

// An AVIOContext seek callback's answer for a stream of `size` bytes now at `position`: the
// position to move to, or (`moves` false) the size asked for with AVSEEK_SIZE or AVERROR(EINVAL).
struct AvSeek {
  int64_t value = 0;
  bool moves = false;
};
AvSeek av_seek_target(uint64_t position, uint64_t size, int64_t offset, int whence);

// libav's error code as text.
std::string av_error_text(int code);

}  // namespace orvena::facts
