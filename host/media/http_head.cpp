/*
 * Pulls bytes from a ByteSource through a fixed buffer, cuts them into LF-ended lines and builds
 * one Request from them. The first line gives method and target; after it only Range and
 * Connection lines have an effect, until a blank line ends the head. Tokens and trimmed values are
 * views into the current line, so they are copied into the Request before the next read overwrites
 * it. One LineReader must serve all heads of a connection, because its buffer may already hold the
 * start of the next.
 */
#include "media/http_head.h"

#include <algorithm>
#include <cstring>

#include "common/text.h"

namespace orvena::media {

long MemorySource::read(char* buf, size_t cap) {
  // The constructor keeps chunk_ at 1 or more, so with a non-zero cap a count of 0 arises only
  // when the bytes are used up, which the reader takes as end of stream.
  size_t n = std::min({cap, chunk_, bytes_.size()});
  std::memcpy(buf, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return static_cast<long>(n);
}

LineReader::Status LineReader::read_line(std::string& line, size_t limit) {
  line.clear();
  for (;;) {
    // Refilled only once fully consumed, so unread bytes of a following request are never
    // overwritten.
    if (pos_ == end_) {
      long n = src_.read(buf_, sizeof buf_);
      if (n == 0) return Status::End;
      if (n < 0) return Status::Error;
      pos_ = 0;
      end_ = static_cast<size_t>(n);
    }
    const char* start = buf_ + pos_;
    const void* lf = std::memchr(start, '\n', end_ - pos_);
    size_t take = lf ? static_cast<size_t>(static_cast<const char*>(lf) - start) + 1 : end_ - pos_;
    // Checked before appending, so a client that never sends LF cannot grow the line.
    if (line.size() + take > limit) return Status::TooLong;
    line.append(start, take);
    pos_ += take;
    if (lf) return Status::Line;
  }
}

namespace {

// Decodes the code point at s[i] and advances i. Meant for valid UTF-8; other bytes give some
// value but never read past the end.
char32_t decode_next(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // For C2 A0 the length is 2, the mask 0x1F leaves 2, and the next byte's low six bits (0x20)
  // make 0xA0, a no-break space.
  size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  char32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (b(i + k) & 0x3F);
  i = std::min(i + len, s.size());
  return cp;
}

// Start of the code point that ends at s[end - 1] in valid UTF-8.
size_t previous_start(std::string_view s, size_t end) {
  // Needs end of at least 1, or the subtraction wraps; the trimming loop checks this first.
  size_t i = end - 1;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
  return i;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The next run of non-space code points at or after i; empty when none is left.
std::string_view next_token(std::string_view s, size_t& i) {
  while (i < s.size()) {
    // Decoding moves a copy, so i stays on the code point that ends the run.
    size_t j = i;
    if (!is_unicode_space(decode_next(s, j))) break;
    i = j;
  }
  size_t start = i;
  while (i < s.size()) {
    size_t j = i;
    if (is_unicode_space(decode_next(s, j))) break;
    i = j;
  }
  return s.substr(start, i - start);
}

}  // namespace

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_space_end(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    // Steps by code point, not byte: "à" is C3 A0, and its last byte alone would look like a
    // no-break space.
    size_t start = previous_start(s, end);
    size_t i = start;
    if (!is_unicode_space(decode_next(s, i))) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string_view trim_unicode_space(std::string_view s) {
  size_t start = 0;
  while (start < s.size()) {
    size_t i = start;
    if (!is_unicode_space(decode_next(s, i))) break;
    start = i;
  }
  return trim_unicode_space_end(s.substr(start));
}

std::optional<Request> read_request_head(LineReader& in) {
  size_t total = 0;
  std::string line;
  auto next_line = [&]() {
    // Each line may use only what is left of the head's limit: after 16000 bytes, 384 remain. So
    // total never passes the limit and the subtraction cannot wrap.
    if (in.read_line(line, kMaxHeadBytes - total) != LineReader::Status::Line) return false;
    total += line.size();
    return text::is_valid_utf8(line);
  };

  if (!next_line()) return std::nullopt;
  Request req;
  size_t i = 0;
  std::string_view method = next_token(line, i);
  std::string_view target = next_token(line, i);
  if (method.empty() || target.empty()) return std::nullopt;
  req.method.assign(method);
  for (auto& c : req.method) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  req.target.assign(target);
  // Trimming removes CR LF so the version is at the very end. This is just the default; a later
  // Connection line replaces it.
  std::string_view trimmed_line = trim_unicode_space_end(line);
  req.keep_alive =
      !(trimmed_line.size() >= 8 && trimmed_line.substr(trimmed_line.size() - 8) == "HTTP/1.0");

  for (;;) {
    if (!next_line()) return std::nullopt;
    std::string_view h = trim_unicode_space_end(line);
    // A line of nothing but white space also ends the head.
    if (h.empty()) return req;
    size_t colon = h.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = h.substr(0, colon);
    std::string_view value = trim_unicode_space(h.substr(colon + 1));
    if (ascii_iequals(name, "range")) {
      req.range.emplace(value);
    } else if (ascii_iequals(name, "connection")) {
      req.keep_alive = !ascii_iequals(value, "close");
    }
  }
}

std::optional<Request> parse_request_head(std::string_view bytes, size_t chunk) {
  MemorySource src(bytes, chunk);
  LineReader reader(src);
  return read_request_head(reader);
}

}  // namespace orvena::media
