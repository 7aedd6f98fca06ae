#pragma once
// Reading and parsing one HTTP/1.x request head. Nothing here touches a socket: the reader
// pulls bytes from a ByteSource, so the server, the tests and the fuzzers run the same code.
// Every function may run on any thread; a reader belongs to one thread at a time.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvena::media {

// A head (request line, header lines and the empty line) longer than this closes the
// connection; it also bounds the memory one silent or hostile client can pin.
inline constexpr size_t kMaxHeadBytes = 16384;
inline constexpr size_t kReaderBufferBytes = 8192;

struct Request {
  std::string method;  // upper-cased in ASCII
  std::string target;
  bool keep_alive = true;
  std::optional<std::string> range;  // value of the last Range line
};

// Where the reader's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to `cap` bytes into `buf`: the count, 0 at end of stream, negative on error.
  virtual long read(char* buf, size_t cap) = 0;
};

// Serves a fixed byte string, at most `chunk` bytes per read (to exercise refills).
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes, size_t chunk = kReaderBufferBytes)
      : bytes_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}
  long read(char* buf, size_t cap) override;

 private:
  std::string_view bytes_;
  size_t chunk_;
};

// Buffered reader of 8192 bytes. Lines end with LF, which is kept in the line.
class LineReader {
 public:
  explicit LineReader(ByteSource& src) : src_(src) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  enum class Status { Line, End, Error, TooLong };
  // Reads the next line into `line`. A line that would exceed `limit` bytes stops with
  // TooLong before more is buffered; a stream ending inside a line counts as End.
  Status read_line(std::string& line, size_t limit);
  // Bytes buffered but not yet returned (pipelined requests).
  size_t buffered() const { return end_ - pos_; }

 private:
  ByteSource& src_;
  char buf_[kReaderBufferBytes];
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Reads one request head. nullopt means the connection must close without a response: end
// of stream, read error, a line that is not UTF-8, a request line without method and target,
// or a head above kMaxHeadBytes.
std::optional<Request> read_request_head(LineReader& in);

// The byte seam for tests and fuzzers: the first head in `bytes`, read through a LineReader
// that receives at most `chunk` bytes per read.
std::optional<Request> parse_request_head(std::string_view bytes,
                                          size_t chunk = kReaderBufferBytes);

// Unicode White_Space handling on valid UTF-8 text.
bool is_unicode_space(char32_t c);
std::string_view trim_unicode_space(std::string_view s);
std::string_view trim_unicode_space_end(std::string_view s);

}  // namespace orvena::media
