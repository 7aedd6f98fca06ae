/*
 * Connects a ByteSource to libavformat through two callbacks. libavformat calls read_packet and
 * seek with the AvInput as the opaque pointer, and both work on position_, the one read cursor,
 * because the source itself is read at explicit offsets. open attaches each resource to the object
 * as soon as it exists, so an early return lets the destructor release what was made so far.
 */
#include "facts/av_input.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace orvena::facts {
namespace {

constexpr int kIoBuffer = 64 * 1024;
// Enough for every container we play to name its streams; a damaged file that would make the
// demuxer read on and on stops here instead.
constexpr int64_t kProbeSize = 5 * 1024 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 5'000'000;

}  // namespace

std::string av_error_text(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

int AvInput::read_packet(void* opaque, uint8_t* buf, int size) {
  auto* self = static_cast<AvInput*>(opaque);
  auto n = self->source_.read_at(buf, static_cast<size_t>(size), self->position_);
  // A failed read becomes EIO, while a read of zero bytes must become AVERROR_EOF, which is how
  // libavformat expects the end to be told.
  if (!n) return AVERROR(EIO);
  if (*n == 0) return AVERROR_EOF;
  self->position_ += *n;
  return static_cast<int>(*n);
}

// Pure arithmetic, without touching the cursor. At position 100 of 1000 bytes, SEEK_CUR with -30
// gives 70 and SEEK_END with -128 gives 872. A target past the end is accepted; only a negative
// one is refused.
AvSeek av_seek_target(uint64_t position, uint64_t size, int64_t offset, int whence) {
  int64_t target;
  // AVSEEK_FORCE is a flag that may be combined with any whence value, so it is masked off before
  // the comparison.
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return {static_cast<int64_t>(size), false};
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = static_cast<int64_t>(position) + offset;
      break;
    case SEEK_END:
      target = static_cast<int64_t>(size) + offset;
      break;
    default:
      return {AVERROR(EINVAL), false};
  }
  if (target < 0) return {AVERROR(EINVAL), false};
  return {target, true};
}

int64_t AvInput::seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<AvInput*>(opaque);
  const AvSeek to = av_seek_target(self->position_, self->source_.size(), offset, whence);
  // A size query or a refused seek leaves the cursor where it was.
  if (to.moves) self->position_ = static_cast<uint64_t>(to.value);
  return to.value;
}

Result<std::unique_ptr<AvInput>> AvInput::open(ByteSource& source) {
  std::unique_ptr<AvInput> in(new AvInput(source));
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
  if (!buffer) return make_error("out of memory");
  // The raw pointer stays valid when the unique_ptr is moved to the caller, since the object
  // itself does not move.
  in->io_ = avio_alloc_context(buffer, kIoBuffer, 0, in.get(), &AvInput::read_packet, nullptr,
                               &AvInput::seek);
  if (!in->io_) {
    // Until the I/O context exists the buffer has no other owner, so the destructor could not free
    // it.
    av_free(buffer);
    return make_error("out of memory");
  }
  AVFormatContext* format = avformat_alloc_context();
  if (!format) return make_error("out of memory");
  format->pb = in->io_;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->probesize = kProbeSize;
  format->max_analyze_duration = kAnalyzeMicroseconds;
  // On failure avformat_open_input frees the context it was given.
  int err = avformat_open_input(&format, nullptr, nullptr, nullptr);
  if (err < 0) return make_error("not a media file (" + av_error_text(err) + ")");
  // Stored only after success: a failed open has already freed the context, and the destructor
  // would close it again.
  in->format_ = format;
  err = avformat_find_stream_info(format, nullptr);
  if (err < 0) return make_error("unreadable media file (" + av_error_text(err) + ")");
  return in;
}

AvInput::~AvInput() {
  // The format context goes first because it still refers to io_. The buffer is freed through
  // io_->buffer, since libavformat may have replaced the one allocated in open, and
  // avio_context_free does not free it.
  if (format_) avformat_close_input(&format_);
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

}  // namespace orvena::facts
