// The parser and range seams fed with bytes directly: cases awkward to produce over a socket.
#include <gtest/gtest.h>

#include <cstdint>

#include "media/byte_range.h"
#include "media/http_head.h"
#include "media/http_response.h"

namespace orvena::media {
namespace {

// One head mixes a tab separator, a lower-case method, trailing white space after the version, a
// line without a colon and a header without a space after its colon. None of them may disturb the
// parsed fields.
TEST(RequestHead, SameResultWhateverTheReadSizes) {
  const std::string head =
      "get\t/tok/id?x HTTP/1.0 \r\nRange: "
      "bytes=1-2\r\nNoColonLine\r\nConnection:keep-alive\r\n\r\n";
  // The head is 81 bytes: a chunk of 1 splits each CRLF, 64 needs two reads and 8192 takes it
  // whole.
  for (size_t chunk : {1, 2, 3, 7, 64, 8192}) {
    auto r = parse_request_head(head, chunk);
    ASSERT_TRUE(r) << chunk;
    EXPECT_EQ(r->method, "GET");
    EXPECT_EQ(r->target, "/tok/id?x");
    EXPECT_EQ(r->range, "bytes=1-2");
    EXPECT_TRUE(r->keep_alive);
  }
}

TEST(RequestHead, RequestLineSplitsOnUnicodeWhiteSpace) {
  struct Case {
    std::string line;
    std::optional<std::pair<std::string, std::string>> tokens;
  };
  const Case cases[] = {
      {"GET /a HTTP/1.1", {{"GET", "/a"}}},
      {"  GET   /a", {{"GET", "/a"}}},                          // leading white space is skipped
      {"GET\xE3\x80\x80/a\xC2\xA0HTTP/1.1", {{"GET", "/a"}}},   // U+3000, U+00A0
      {"GET\xC2\x85/a", {{"GET", "/a"}}},                       // U+0085
      {"G\xC3\x89T /\xC3\xA9", {{"G\xC3\x89T", "/\xC3\xA9"}}},  // only ASCII is upper-cased
      {"GET\x0B/a", {{"GET", "/a"}}},
      {"GET", std::nullopt},
      {"GET\xE2\x80\x8B/a", std::nullopt},  // U+200B is not white space: one token
  };
  for (const auto& c : cases) {
    auto r = parse_request_head(c.line + "\r\n\r\n");
    // Must be fatal: once both sides agree, c.tokens can be dereferenced whenever r holds a value.
    ASSERT_EQ(r.has_value(), c.tokens.has_value()) << c.line;
    if (r) {
      EXPECT_EQ(r->method, c.tokens->first) << c.line;
      EXPECT_EQ(r->target, c.tokens->second) << c.line;
    }
  }
}

TEST(RequestHead, HeadLimitCountsEveryByte) {
  // Bare LF line ends count as lines too; the empty line is part of the head.
  std::string line = "GET / HTTP/1.1\n";
  // The subtractions are 3 for "X: " and 1 for each LF. With the 15-byte request line the filler
  // is 16364 bytes, and 15 + 3 + 16364 + 2 = 16384.
  std::string head = line + "X: " + std::string(16384 - line.size() - 3 - 1 - 1, 'a') + "\n\n";
  ASSERT_EQ(head.size(), 16384u);
  EXPECT_TRUE(parse_request_head(head));
  // One more filler byte makes 16385, the smallest head that is refused.
  head.insert(line.size() + 3, "a");
  EXPECT_FALSE(parse_request_head(head));
  EXPECT_TRUE(parse_request_head("GET / HTTP/1.1\r\n  \t \r\nRange: bytes=0-0\r\n\r\n")->range ==
              std::nullopt)
      << "a line of white space ends the head";
}

TEST(RangeEvaluation, ExtremeSizes) {
  const uint64_t max = UINT64_MAX;
  auto r = evaluate_range("bytes=0-", max);
  EXPECT_TRUE(r.satisfiable);
  // With no end given, the range stops after kOpenEndedCap bytes, and the end is inclusive.
  EXPECT_EQ(r.end, kOpenEndedCap - 1);
  // Only 615 bytes follow this start. Adding the cap to it would pass 2^64, so the end must be
  // clamped to the last byte without wrapping round.
  r = evaluate_range("bytes=18446744073709551000-", max);
  EXPECT_TRUE(r.satisfiable);
  EXPECT_EQ(r.end, max - 1);
  // A suffix as long as the file starts at 0.
  r = evaluate_range("bytes=-18446744073709551615", max);
  EXPECT_EQ(r.start, 0u);
  r = evaluate_range("bytes=0-0", 1);
  EXPECT_TRUE(r.satisfiable && r.start == 0 && r.end == 0);
  // An empty file has no byte 0, so even the smallest range fails.
  EXPECT_FALSE(evaluate_range("bytes=0-0", 0).satisfiable);
  // The explicit length of 9 covers the 8 characters of "bytes=0-" and the stray byte, which is no
  // digit.
  EXPECT_FALSE(evaluate_range(std::string("bytes=0-\xFF", 9), 10).satisfiable);
}

// The designed table, before any platform maps it for its engine.
TEST(DesignedContentType, ByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/v/a.mp4", "video/mp4"},
      {"/v/a.M4V", "video/mp4"},
      {"/v/a.mkv", "video/x-matroska"},
      {"/v/a.webm", "video/webm"},
      {"/v/a.avi", "video/x-msvideo"},
      {"/v/a.mov", "video/quicktime"},
      {"/v/a.ogv", "video/ogg"},
      {"/v/a.mpeg", "video/mpeg"},
      {"/v/a.wmv", "application/octet-stream"},
      {"/v/a.flv", "application/octet-stream"},
      {"/v/a.3gp", "application/octet-stream"},
      {"/v/a.mts", "application/octet-stream"},
      {"/v/a.m2ts", "application/octet-stream"},
      {"/v/.mp4", "application/octet-stream"},
      {"/v.d/noext", "application/octet-stream"},
      {"/v/a.mp4.part", "application/octet-stream"},
  };
  // Only a dot inside the last path component counts, and not one that begins it: ".mp4" is a name
  // without extension, and the dot in "/v.d/" is ignored.
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
  EXPECT_EQ(media_extension("/v/A.Mp4"), "mp4");
  EXPECT_EQ(media_extension("/v.d/name"), "");
  EXPECT_EQ(media_extension("/v/a.\xff"), "");
}

}  // namespace
}  // namespace orvena::media
