// The media server on a real loopback socket, spoken to in raw bytes and compared byte for byte.
#include "media/media_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/server_options.h"
#include "raw_client.h"

namespace orvena::media {
namespace {

namespace fs = std::filesystem;
using testing::RawClient;

constexpr uint64_t kGiB = 1073741824;

// ---- expected heads, written out line by line ----

const std::string kCors =
    "Access-Control-Allow-Origin: *\r\n"
    "Access-Control-Allow-Headers: Range\r\n"
    "Access-Control-Allow-Methods: GET, HEAD, OPTIONS\r\n"
    "Access-Control-Expose-Headers: Content-Range, Content-Length, Accept-Ranges\r\n";

// Heads are compared as whole strings, so the order of the lines matters as much as their values.
// The Connection line is present in both cases.
std::string ok_head(const std::string& type, bool keep_alive, uint64_t length) {
  return "HTTP/1.1 200 OK\r\n" + kCors +
         "Cache-Control: private, max-age=600\r\n"
         "Accept-Ranges: bytes\r\n"
         "Content-Type: " +
         type + "\r\n" + (keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// start and end are inclusive: 10 to 19 of 1000 gives "bytes 10-19/1000" and a Content-Length of
// 10.
std::string partial_head(const std::string& type, bool keep_alive, uint64_t start, uint64_t end,
                         uint64_t size) {
  return "HTTP/1.1 206 Partial Content\r\n" + kCors +
         "Cache-Control: private, max-age=600\r\n"
         "Accept-Ranges: bytes\r\n"
         "Content-Type: " +
         type + "\r\n" + (keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") +
         "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" +
         std::to_string(size) +
         "\r\n"
         "Content-Length: " +
         std::to_string(end - start + 1) + "\r\n\r\n";
}

// These answers carry no Content-Type and no Connection line, so a client learns from the socket
// itself whether the connection stays open.
std::string empty_answer(const std::string& status_line) {
  return status_line + "\r\n" + kCors + "Content-Length: 0\r\n\r\n";
}

// The "*" stands where a range would be, followed by the full size from which a client can choose
// a valid range.
std::string unsatisfiable(uint64_t size) {
  return "HTTP/1.1 416 Range Not Satisfiable\r\n" + kCors + "Content-Range: bytes */" +
         std::to_string(size) + "\r\nContent-Length: 0\r\n\r\n";
}

// Built from kCors, which must stay defined above: namespace-scope strings in one source file are
// initialised in order.
const std::string kNoContent = empty_answer("HTTP/1.1 204 No Content");
const std::string kForbidden = empty_answer("HTTP/1.1 403 Forbidden");
const std::string kNotFound = empty_answer("HTTP/1.1 404 Not Found");
const std::string kNotAllowed = empty_answer("HTTP/1.1 405 Method Not Allowed");

// Each line in headers must bring its own CRLF. The final "\r\n" is the empty line that ends the
// head.
std::string request(const std::string& method, const std::string& target,
                    const std::string& headers = "", const std::string& version = "HTTP/1.1") {
  return method + " " + target + " " + version + "\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

// Deterministic bytes whose value depends on the position, so a shifted range shows.
std::string pattern(size_t n, uint64_t seed) {
  std::string s(n, '\0');
  // The generator below stays at zero once its state is zero, so the seed is mixed to a non-zero
  // start. Output depends only on seed and position, which makes a shorter pattern a prefix of a
  // longer one with the same seed.
  uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    s[i] = static_cast<char>(x);
  }
  return s;
}

// An existing file is truncated and rewritten in place, so it stays the same file on disk. The
// temporary stream closes at the end of the statement, so the bytes are flushed before the caller
// goes on.
void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string target_of(const std::string& url) { return url.substr(url.find('/', 7)); }

// The tests share one server, directory and clip, created once for the suite. A test that adds
// files therefore uses names of its own, and must not alter clip.mp4 or empty.webm.
class MediaServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string tmpl = (fs::temp_directory_path() / "orvena-media-XXXXXX").string();
    // mkdtemp replaces the X characters in tmpl itself, so the path is taken from tmpl afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = new fs::path(tmpl);
    content_ = new std::string(pattern(1000, 1));
    write_file(*dir_ / "clip.mp4", *content_);
    write_file(*dir_ / "empty.webm", "");
    // Ownership passes to the static pointer and ends with the delete in TearDownTestSuite.
    server_ = start_media_server(ServerOptions{}).release();
    ASSERT_NE(server_, nullptr);
    auto url = server_->register_media((*dir_ / "clip.mp4").string());
    ASSERT_TRUE(url);
    clip_ = new std::string(target_of(*url));
  }
  static void TearDownTestSuite() {
    // The server goes first, while the directory it serves from still exists.
    delete server_;
    fs::remove_all(*dir_);
    delete dir_;
    delete content_;
    delete clip_;
  }

  static std::string register_file(const fs::path& p) {
    auto url = server_->register_media(p.string());
    EXPECT_TRUE(url) << p;
    // A function that returns a value cannot use ASSERT. On failure the fallback target lets the
    // test continue to an ordinary mismatch.
    return url ? target_of(*url) : std::string("/none");
  }
  RawClient connect() { return RawClient(server_->port()); }

  static fs::path* dir_;
  static std::string* content_;  // the 1000 bytes of clip.mp4
  static std::string* clip_;     // its target, "/token/id"
  static MediaServer* server_;
};

fs::path* MediaServerTest::dir_;
std::string* MediaServerTest::content_;
std::string* MediaServerTest::clip_;
MediaServer* MediaServerTest::server_;

// The first answer must end exactly at its Content-Length; a missing or surplus byte would spoil
// the head of the next answer on this connection.
TEST_F(MediaServerTest, WholeFileThenSecondRequestOnTheSameConnection) {
  RawClient c = connect();
  ASSERT_TRUE(c.send(request("GET", *clip_)));
  auto r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, ok_head("video/mp4", true, 1000));
  EXPECT_EQ(r->body, *content_);
  // Repeating the same range shows that nothing of an earlier request carries over to the next.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(c.send(request("GET", *clip_, "Range: bytes=10-19\r\n")));
    r = c.read_response();
    ASSERT_TRUE(r) << "request " << i + 2 << " on the kept-alive connection";
    EXPECT_EQ(r->head, partial_head("video/mp4", true, 10, 19, 1000));
    EXPECT_EQ(r->body, content_->substr(10, 10));
  }
}

TEST_F(MediaServerTest, RangeTable) {
  struct Case {
    std::string value;
    std::optional<std::pair<uint64_t, uint64_t>> range;  // nullopt: 416
  };
  // A value that cannot be parsed gives 416 and does not fall back to the whole file. Of several
  // ranges only the first is served. An end past the file is clamped, as 900-2000 becomes 900-999,
  // and a suffix longer than the file starts at 0. 18446744073709551615 is the largest 64-bit
  // value and is accepted as an end; one more does not fit and is refused.
  const Case cases[] = {
      {"bytes=0-99", {{0, 99}}},
      {"bytes=-500", {{500, 999}}},
      {"bytes=-5000", {{0, 999}}},
      {"bytes=-1", {{999, 999}}},
      {"bytes=-0", std::nullopt},
      {"bytes=-", std::nullopt},
      {"bytes=900-2000", {{900, 999}}},
      {"bytes=1000-", std::nullopt},
      {"bytes=999-", {{999, 999}}},
      {"bytes=0-", {{0, 999}}},
      {"bytes=5-3", std::nullopt},
      {"bytes=0-99,200-299", {{0, 99}}},
      {"bytes= 10-19 , 30-40", {{10, 19}}},
      {"Bytes=0-1", std::nullopt},
      {"items=0-1", std::nullopt},
      {"bytes 0-1", std::nullopt},
      {"bytes=", std::nullopt},
      {"", std::nullopt},
      {"bytes=5", std::nullopt},
      {"bytes=+5-+9", {{5, 9}}},
      {"bytes=+-9", std::nullopt},
      {"bytes=5-+", std::nullopt},
      {"bytes=--5", std::nullopt},
      {"bytes=1-2-3", std::nullopt},
      {"bytes=a-5", std::nullopt},
      {"bytes=1 -5", std::nullopt},
      {"bytes=0x10-20", std::nullopt},
      {"bytes=18446744073709551615-", std::nullopt},
      {"bytes=18446744073709551616-", std::nullopt},
      {"bytes=0-18446744073709551615", {{0, 999}}},
      {"bytes=0-18446744073709551616", std::nullopt},
      {"bytes=-18446744073709551615", {{0, 999}}},
      {"bytes=\xC2\xA0"
       "3-4\xE3\x80\x80",
       {{3, 4}}},  // Unicode white space is trimmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("Range: " + c.value);
    // A fresh connection per case keeps one failure from spoiling the cases after it.
    RawClient client = connect();
    ASSERT_TRUE(client.send(request("GET", *clip_, "Range: " + c.value + "\r\n")));
    auto r = client.read_response();
    ASSERT_TRUE(r);
    if (c.range) {
      auto [start, end] = *c.range;
      EXPECT_EQ(r->head, partial_head("video/mp4", true, start, end, 1000));
      EXPECT_EQ(r->body, content_->substr(start, end - start + 1));
    } else {
      EXPECT_EQ(r->head, unsatisfiable(1000));
      EXPECT_EQ(r->body, "");
    }
    // 416 and 206 alike leave the connection open.
    ASSERT_TRUE(client.send(request("HEAD", *clip_)));
    // The argument is for answers whose Content-Length is not followed by a body. Without it the
    // client would wait for 1000 bytes that a HEAD answer does not bring.
    auto next = client.read_response(true);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
  }
}

// Header names match in any letter case and the space after the colon is optional, so
// "rAnGe:bytes=2-3" replaces the earlier value.
TEST_F(MediaServerTest, LastRangeHeaderWins) {
  RawClient c = connect();
  ASSERT_TRUE(c.send(request("GET", *clip_, "Range: bytes=0-1\r\nrAnGe:bytes=2-3\r\n")));
  auto r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, partial_head("video/mp4", true, 2, 3, 1000));
  // " Range" (leading space) and "Ranges" are other header names, so no range applies.
  ASSERT_TRUE(c.send(request("GET", *clip_, " Range: bytes=0-1\r\nRanges: bytes=0-1\r\n")));
  r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, ok_head("video/mp4", true, 1000));
}

TEST_F(MediaServerTest, GibibyteFileOpenEndedRangesAreCapped) {
  fs::path big = *dir_ / "big.mkv";
  {
    // The file is created empty and then extended, because in | out opens only an existing file.
    // The extension is a hole, so the GiB takes almost no disk space.
    std::ofstream(big, std::ios::binary).close();
    fs::resize_file(big, kGiB);
    std::fstream out(big, std::ios::binary | std::ios::in | std::ios::out);
    std::string mark = pattern(4096, 7);
    // The marker covers 134215680 to 134219775, with 2048 bytes on each side of 134217728.
    out.seekp(134217728 - 2048);
    out.write(mark.data(), static_cast<std::streamsize>(mark.size()));
    out.close();
    ASSERT_FALSE(out.fail());
  }
  std::string target = register_file(big);
  RawClient c = connect();
  ASSERT_TRUE(c.send(request("HEAD", target, "Range: bytes=0-\r\n")));
  auto r = c.read_response(true);
  ASSERT_TRUE(r);
  // An open-ended range is cut to 128 MiB, which is 134217728 bytes: from 0 the last byte is
  // 134217727.
  EXPECT_EQ(r->head, partial_head("video/x-matroska", true, 0, 134217727, kGiB));

  ASSERT_TRUE(c.send(request("GET", target, "Range: bytes=100-\r\n")));
  r = c.read_response();
  ASSERT_TRUE(r);
  // The cap counts from the start of the range, so the end moves with it: 100 + 134217728 - 1 =
  // 134217827.
  EXPECT_EQ(r->head, partial_head("video/x-matroska", true, 100, 134217827, kGiB));
  ASSERT_EQ(r->body.size(), 134217728u);
  // The marker straddles the 128 MiB point: its first half is inside this response.
  EXPECT_EQ(r->body.substr(134217728 - 2048 - 100, 2048), pattern(4096, 7).substr(0, 2048));
  // Everything before the marker comes from the hole and reads as zero. Body positions are 100
  // less than file positions because the range starts at 100.
  EXPECT_EQ(r->body.find_first_not_of('\0'), 134217728 - 2048 - 100);

  // Only 824 bytes remain from here, fewer than the cap, so the end is the last byte of the file.
  ASSERT_TRUE(c.send(request("HEAD", target, "Range: bytes=1073741000-\r\n")));
  r = c.read_response(true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, partial_head("video/x-matroska", true, 1073741000, kGiB - 1, kGiB));
  // The cap applies to open-ended ranges alone: without a Range header the full size is announced.
  ASSERT_TRUE(c.send(request("HEAD", target)));
  r = c.read_response(true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, ok_head("video/x-matroska", true, kGiB));
  fs::remove(big);
}

// With no bytes at all, no range can be satisfied, while a plain GET still succeeds with length 0.
// The 416 answers leave the connection open, so one client makes all the requests.
TEST_F(MediaServerTest, EmptyFile) {
  std::string target = register_file(*dir_ / "empty.webm");
  RawClient c = connect();
  for (const char* range : {"bytes=0-", "bytes=-1", "bytes=0-0"}) {
    ASSERT_TRUE(c.send(request("GET", target, std::string("Range: ") + range + "\r\n")));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, unsatisfiable(0)) << range;
  }
  ASSERT_TRUE(c.send(request("GET", target)));
  auto r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, ok_head("video/webm", true, 0));
  // No stray body byte: the next answer starts right after the empty head.
  ASSERT_TRUE(c.send(request("OPTIONS", "*")));
  r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, kNoContent);
}

// The head must equal that of the matching GET, including a Content-Length of 100. The OPTIONS
// answer read next would start with body bytes if the server had sent any.
TEST_F(MediaServerTest, HeadCarriesTheHeadOnly) {
  RawClient c = connect();
  ASSERT_TRUE(c.send(request("HEAD", *clip_, "Range: bytes=100-199\r\n")));
  auto r = c.read_response(true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, partial_head("video/mp4", true, 100, 199, 1000));
  ASSERT_TRUE(c.send(request("OPTIONS", "/")));
  r = c.read_response(true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, kNoContent);
}

TEST_F(MediaServerTest, MethodsAndDispatchOrder) {
  {
    RawClient c = connect();
    // The method is upper-cased before dispatch, so this gets the same answer as "GET", body
    // included.
    ASSERT_TRUE(c.send(request("get", *clip_)));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, ok_head("video/mp4", true, 1000));
    EXPECT_EQ(r->body, *content_);
  }
  // OPTIONS needs no token; the connection stays open.
  for (const char* target : {"*", "/", "/nonsense/xyz"}) {
    RawClient c = connect();
    ASSERT_TRUE(c.send(request("OPTIONS", target)));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, kNoContent) << target;
    // A second request on the same socket proves that the connection was left open.
    ASSERT_TRUE(c.send(request("GET", *clip_)));
    ASSERT_TRUE(c.read_response());
  }
  // 405 comes before the token check, and closes.
  for (const char* method : {"POST", "PUT", "DELETE", "BREW"}) {
    RawClient c = connect();
    // The target would earn a 403 by itself, so a 405 shows that the method is checked first.
    ASSERT_TRUE(c.send(request(method, "/wrong-token/x")));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, kNotAllowed) << method;
    EXPECT_TRUE(c.closed_silently()) << method;
  }
}

TEST_F(MediaServerTest, TokenAndIdRouting) {
  const std::string& token = server_->token();
  std::string id = clip_->substr(clip_->rfind('/') + 1);
  std::string upper = token;
  // The cast keeps the argument in the range toupper accepts; a negative char would be undefined
  // behaviour.
  for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // If the token had no letters, its upper-case form would be the valid token and the first target
  // below would be served.
  ASSERT_NE(upper, token) << "a token of digits only cannot show case sensitivity";

  // The first path segment must equal the token exactly. A changed case, a missing or additional
  // character and an escaped slash all fail, since "%2F" is not decoded and stays part of the
  // segment. A 403 closes the connection.
  for (const std::string& target : std::vector<std::string>{
           "/" + upper + "/" + id, "/" + token.substr(1) + "/" + id, "/x" + token + "/" + id, "/",
           "/%2F" + token + "/" + id, "/" + token + "%2F" + id}) {
    RawClient c = connect();
    ASSERT_TRUE(c.send(request("GET", target)));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, kForbidden) << target;
    EXPECT_TRUE(c.closed_silently()) << target;
  }
  // Here the token is right but the id is unknown, absent or cut short. In the last target the
  // query begins at "?", so the id behind it is not part of the path. These answers keep the
  // connection.
  for (const std::string& target :
       std::vector<std::string>{"/" + token + "/0123456789abcdef", "/" + token, "/" + token + "/",
                                "/" + token + "/" + id.substr(1), "/" + token + "?/" + id}) {
    RawClient c = connect();
    ASSERT_TRUE(c.send(request("GET", target)));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, kNotFound) << target;
    ASSERT_TRUE(c.send(request("HEAD", *clip_))) << target;
    auto next = c.read_response(true);
    ASSERT_TRUE(next) << "404 keeps the connection: " << target;
    EXPECT_EQ(next->status, 200);
  }
  // Extra leading slashes, segments after the id and the query are ignored, so a page may append a
  // file name or a time to the address.
  for (const std::string& target : std::vector<std::string>{
           "/" + token + "/" + id + "?t=10", "/" + token + "/" + id + "/clip.mp4",
           "//" + token + "/" + id, "///" + token + "/" + id + "/a/b?x=/y"}) {
    RawClient c = connect();
    ASSERT_TRUE(c.send(request("GET", target)));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, ok_head("video/mp4", true, 1000)) << target;
    EXPECT_EQ(r->body, *content_);
  }
}

TEST_F(MediaServerTest, KeepAliveByVersionAndConnectionHeader) {
  struct Case {
    std::string version, headers;
    bool keep_alive;
  };
  // HTTP/1.0 closes by default, and any other version text keeps the connection. A Connection
  // header overrides that default: "close" in any letter case closes, another value keeps it open.
  // When the header is repeated, the last one decides.
  const Case cases[] = {
      {"HTTP/1.0", "", false},
      {"HTTP/1.0", "Connection: keep-alive\r\n", true},
      {"HTTP/1.0", "Connection: anything\r\n", true},
      {"HTTP/1.0", "Connection: keep-alive\r\nConnection: close\r\n", false},
      {"HTTP/1.0  ", "", false},  // trailing white space is ignored
      {"http/1.0", "", true},     // exact case only
      {"HTTP/1.1", "", true},
      {"HTTP/1.1", "Connection: close\r\n", false},
      {"HTTP/1.1", "connection:   CLOSE  \r\n", false},
      {"HTTP/1.1", "Connection: close\r\nConnection: keep-alive\r\n", true},
      {"HTTP/1.1", "Connection : close\r\n", true},  // "Connection " is another name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version + " / " + c.headers);
    // The rule has to hold for a file, an error and an answer without a file. Only the 200 head
    // names the decision, so the other two are judged by what the socket does.
    for (const char* kind : {"200", "404", "204"}) {
      RawClient client = connect();
      // Wrapping one side in std::string compares the text; two plain pointers would be compared
      // by address.
      std::string req = kind == std::string("200") ? request("GET", *clip_, c.headers, c.version)
                        : kind == std::string("404")
                            ? request("GET", "/" + server_->token() + "/x", c.headers, c.version)
                            : request("OPTIONS", "*", c.headers, c.version);
      ASSERT_TRUE(client.send(req));
      auto r = client.read_response();
      ASSERT_TRUE(r) << kind;
      if (kind == std::string("200")) {
        EXPECT_EQ(r->head, ok_head("video/mp4", c.keep_alive, 1000));
      }
      if (c.keep_alive) {
        ASSERT_TRUE(client.send(request("HEAD", *clip_))) << kind;
        EXPECT_TRUE(client.read_response(true)) << kind;
      } else {
        EXPECT_TRUE(client.closed_silently()) << kind;
      }
    }
  }
}

// The server may receive many heads in one read, and has to keep the bytes after each head for the
// next request instead of dropping them. Request i asks for ten bytes from i * 10, so a lost or
// reordered request shows in the body.
TEST_F(MediaServerTest, PipelinedRequestsInOneWrite) {
  RawClient c = connect();
  std::string batch;
  for (int i = 0; i < 20; ++i) {
    batch += request(
        "GET", *clip_,
        "Range: bytes=" + std::to_string(i * 10) + "-" + std::to_string(i * 10 + 9) + "\r\n");
  }
  // The HTTP/1.0 request at the end makes the server close, which lets the test check that no byte
  // follows the last answer.
  ASSERT_TRUE(c.send(batch + request("GET", *clip_, "", "HTTP/1.0")));
  for (int i = 0; i < 20; ++i) {
    auto r = c.read_response();
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->body, content_->substr(static_cast<size_t>(i) * 10, 10)) << i;
  }
  auto last = c.read_response();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->head, ok_head("video/mp4", false, 1000));
  EXPECT_TRUE(c.closed_silently());
}

// "GET / HTTP/1.1\r\n" + "X: " + filler + "\r\n" + "\r\n", exactly `size` bytes.
std::string head_of_size(const std::string& target, size_t size) {
  std::string start = "GET " + target + " HTTP/1.1\r\nX: ";
  // The 4 bytes are the two CRLFs. size must be at least start.size() + 4, or the unsigned
  // subtraction wraps to a huge length.
  return start + std::string(size - start.size() - 4, 'a') + "\r\n\r\n";
}

// The limit is inclusive: 16384 bytes are served, and one more ends the connection without any
// answer.
TEST_F(MediaServerTest, HeadSizeLimit) {
  RawClient c = connect();
  ASSERT_TRUE(c.send(head_of_size(*clip_, 16384)));
  auto r = c.read_response();
  ASSERT_TRUE(r) << "a head of exactly 16384 bytes is served";
  EXPECT_EQ(r->head, ok_head("video/mp4", true, 1000));

  RawClient d = connect();
  std::string over = head_of_size(*clip_, 16385);
  ASSERT_EQ(over.size(), 16385u);
  // The result is ignored because the server may close before it has taken the whole head.
  d.send(over);
  auto rest = d.read_until_close();
  // No value means the connection was still open when the client's wait ended; an empty string
  // means it closed without sending anything.
  ASSERT_TRUE(rest) << "still open";
  EXPECT_EQ(*rest, "");
}

TEST_F(MediaServerTest, MalformedHeadsCloseWithoutAResponse) {
  struct Case {
    std::string what, bytes;
    bool half_close;  // the client then ends its side of the stream
  };
  // The cases with a bad header use OPTIONS *, which would otherwise be answered with 204, so
  // silence can only come from the header bytes. \xC0\xAF is an overlong form and \xED\xA0\x80 a
  // surrogate; neither is valid UTF-8.
  const Case cases[] = {
      {"request line alone above the limit",
       "GET /" + std::string(17000, 'a') + " HTTP/1.1\r\n\r\n", false},
      {"no line end at all", std::string(20000, 'a'), false},
      {"method only", "GET\r\n\r\n", false},
      {"method and trailing space", "GET \r\n\r\n", false},
      {"empty request line", "\r\n\r\n", false},
      {"invalid UTF-8 in the request line", "GET /\xFF HTTP/1.1\r\n\r\n", false},
      {"invalid UTF-8 in a header", "OPTIONS * HTTP/1.1\r\nX: \xC0\xAF\r\n\r\n", false},
      {"surrogate in a header", "OPTIONS * HTTP/1.1\r\nX: \xED\xA0\x80\r\n\r\n", false},
      {"end of stream inside the head", "OPTIONS * HTTP/1.1\r\nX: 1\r\n", true},
      {"end of stream inside a line", "OPTIONS * HTTP/1.1\r\n   ", true},
      {"end of stream before anything", "", true},
  };
  for (const auto& c : cases) {
    RawClient client = connect();
    client.send(c.bytes);  // may fail once the server has closed; the outcome is what counts
    // Ending the sending side delivers an end of stream, so the server can give up at once instead
    // of waiting for a time-out. The receiving side stays open to see what it does.
    if (c.half_close) client.finish_sending();
    auto rest = client.read_until_close();
    ASSERT_TRUE(rest) << c.what << ": still open";
    EXPECT_EQ(*rest, "") << c.what;
  }
}

TEST(MediaServerTimeout, SilentClientIsDisconnected) {
  ServerOptions options;
  // Well below the default unproven_head_ms of 5000, so this time-out is the one that ends the
  // connection.
  options.receive_timeout_ms = 300;
  auto server = start_media_server(options);
  ASSERT_TRUE(server);
  // One client sends nothing and the other stops before the empty line, so neither completes a
  // head.
  for (const std::string& sent : {std::string(), std::string("GET / HTTP/1.1\r\nHost: x\r\n")}) {
    RawClient c(server->port(), 5000);
    ASSERT_TRUE(c.send(sent));
    auto t0 = std::chrono::steady_clock::now();
    auto rest = c.read_until_close();
    ASSERT_TRUE(rest) << "not closed within 5 s";
    EXPECT_EQ(*rest, "");
    // The clock starts after the send, slightly later than the server's own wait may have begun,
    // so 50 ms of slack are allowed.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));
  }
}

// Stray local connections, which cannot know the token, must not hold the server's threads
// and descriptors: each must send a whole head soon, and a flood of them pushes out its own
// oldest, never a client that has shown the token.
TEST(MediaServerAdmission, StrayConnectionsCannotCrowdOutThePage) {
  std::string dir = (fs::temp_directory_path() / "orvena-admission-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  write_file(fs::path(dir) / "clip.mp4", "0123456789");

  // A head trickled a byte at a time still ends at the deadline, not at the receive time-out.
  {
    ServerOptions options;
    // The 34 characters below take about a second at 30 ms each, well past this deadline, while no
    // single pause comes near the receive time-out.
    options.unproven_head_ms = 400;
    auto server = start_media_server(options);
    ASSERT_TRUE(server);
    RawClient slow(server->port(), 5000);
    auto t0 = std::chrono::steady_clock::now();
    for (char ch : std::string("GET /x HTTP/1.1\r\nHost: a\r\nX-Slow: ")) {
      // A failed send means the server has closed already, which is the outcome wanted here.
      if (!slow.send(std::string(1, ch))) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    auto rest = slow.read_until_close();
    ASSERT_TRUE(rest) << "a trickling client is closed";
    // Far above the 400 ms deadline for slow machines, yet below both the client's 5 s wait and
    // the default receive time-out of 30 s.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(4000));
  }

  ServerOptions options;
  // Small limits make the counts exact: three proven clients and four strays fit within the eight
  // places.
  options.max_unproven = 4;
  options.max_connections = 8;
  auto server = start_media_server(options);
  ASSERT_TRUE(server);
  auto url = server->register_media((fs::path(dir) / "clip.mp4").string());
  ASSERT_TRUE(url);
  const std::string target = target_of(*url);
  // Reading the answer matters: it shows that the server has seen the token, so the client counts
  // as proven before the next connection is made.
  auto proven_client = [&] {
    auto c = std::make_unique<RawClient>(server->port());
    EXPECT_TRUE(c->send(request("GET", target)));
    auto r = c->read_response();
    EXPECT_TRUE(r && r->body == "0123456789");
    return c;
  };

  // Proven clients keep their connections while a flood of silent ones comes and goes.
  std::vector<std::unique_ptr<RawClient>> page;
  for (int i = 0; i < 3; ++i) page.push_back(proven_client());
  std::vector<std::unique_ptr<RawClient>> flood;
  // Each connection past the fourth displaces the oldest stray, so 36 of the 40 are closed. The
  // clients wait only 300 ms, which keeps the check below short.
  for (int i = 0; i < 40; ++i) flood.push_back(std::make_unique<RawClient>(server->port(), 300));
  int open_strays = 0;
  for (auto& f : flood) {
    // A stray still open costs its full 300 ms wait. Four of them take 1.2 s, inside the default 5
    // s head deadline, so a stray found closed was pushed out and did not time out.
    if (!f->closed_silently()) ++open_strays;
  }
  EXPECT_EQ(open_strays, options.max_unproven) << "the newest strays stay, the rest are pushed out";
  for (auto& c : page) {
    // These three connected before the flood, so an answer on the same sockets shows that age
    // alone does not push a proven client out.
    ASSERT_TRUE(c->send(request("GET", target, "Range: bytes=2-3\r\n")));
    auto r = c->read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "23");
  }
  // New connections of the page push the remaining strays out and are served.
  for (int i = 0; i < options.max_connections - 3; ++i) page.push_back(proven_client());
  // Once proven connections fill every place, a further one is refused at once.
  RawClient refused(server->port(), 2000);
  // Nothing is left to push out now: the three early clients and the five new ones fill all eight
  // places.
  EXPECT_TRUE(refused.closed_silently());
  // A place that frees up is taken again.
  page.pop_back();
  // The server notices the closed socket on another thread, so it needs a moment to release the
  // place.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  page.push_back(proven_client());
  fs::remove_all(dir);
}

// A GET of a 64 MiB file that is cut to 1 MiB while the server waits on a full socket.
void expect_shrinking_file_ends_the_connection(MediaServer& server, const fs::path& dir) {
  fs::path p = dir / "shrinking.mp4";
  // Much more than the socket buffers hold, so the server is still in the middle of the body when
  // the file is cut.
  const size_t size = 64u << 20;
  write_file(p, pattern(size, 3));
  auto url = server.register_media(p.string());
  ASSERT_TRUE(url);
  RawClient c(server.port());
  ASSERT_TRUE(c.send(request("GET", target_of(*url))));
  // Only the head is read. Leaving the body unread fills the socket and holds the server at that
  // point.
  auto head = c.read_response(true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->head, ok_head("video/mp4", true, size));
  // The head has already promised 64 MiB and cannot be taken back, so closing early is the only
  // way left to signal the shortfall.
  ASSERT_EQ(::truncate(p.c_str(), 1 << 20), 0);
  auto rest = c.read_until_close();
  ASSERT_TRUE(rest) << "the connection must end, not wait for bytes that no longer exist";
  EXPECT_LT(rest->size(), size);
  // What the file still holds arrives intact. Bytes past the new end may already have been
  // queued before the cut; their content is whatever the page cache held by then.
  ASSERT_GE(rest->size(), 1u << 20);
  // The shorter pattern is the beginning of the longer one. Comparing inside EXPECT_TRUE avoids
  // printing a megabyte on failure.
  EXPECT_TRUE(rest->compare(0, 1 << 20, pattern(1 << 20, 3)) == 0);
  fs::remove(p);
}

TEST_F(MediaServerTest, FileThatShrinksWhileSentEndsTheConnection) {
  expect_shrinking_file_ends_the_connection(*server_, *dir_);
}

// The pread/send loop through the 256 KiB buffer (used where sendfile is refused) over bodies
// of several chunks.
TEST_F(MediaServerTest, CopyLoopServesTheSameBytes) {
  ServerOptions options;
  // A server of its own is needed, because the suite's server runs with the default of sendfile.
  options.use_sendfile = false;
  auto server = start_media_server(options);
  ASSERT_TRUE(server);
  fs::path p = *dir_ / "copy.webm";
  // 3 MiB is twelve full buffers, so the loop has to advance its file offset correctly from one
  // chunk to the next.
  const std::string bytes = pattern(3u << 20, 9);
  write_file(p, bytes);
  auto url = server->register_media(p.string());
  ASSERT_TRUE(url);
  RawClient c(server->port());
  ASSERT_TRUE(c.send(request("GET", target_of(*url))));
  auto r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, ok_head("video/webm", true, bytes.size()));
  EXPECT_TRUE(r->body == bytes);
  // The first range is two bytes on either side of the 256 KiB mark in the file. The second has
  // 2900000 bytes, eleven full buffers and 16416 more. The last is a single byte.
  for (auto [start, end] :
       {std::pair<uint64_t, uint64_t>{262143, 262144}, {100000, 2999999}, {0, 0}}) {
    ASSERT_TRUE(c.send(
        request("GET", target_of(*url),
                "Range: bytes=" + std::to_string(start) + "-" + std::to_string(end) + "\r\n")));
    r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, partial_head("video/webm", true, start, end, bytes.size()));
    EXPECT_TRUE(r->body == bytes.substr(start, end - start + 1)) << start;
  }
  // The copy loop has its own way of meeting the end of the file, so the shrinking case is run for
  // it as well.
  expect_shrinking_file_ends_the_connection(*server, *dir_);
}

// The path is looked at again for each request, so what stands there now decides the answer. The
// whole sequence runs on one connection, as a 404 keeps it open.
TEST_F(MediaServerTest, VanishedOrReplacedFileIsNotFound) {
  fs::path p = *dir_ / "vanishing.mp4";
  write_file(p, "abc");
  std::string target = register_file(p);
  fs::remove(p);
  RawClient c = connect();
  ASSERT_TRUE(c.send(request("GET", target)));
  auto r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, kNotFound);

  // A folder (or a pipe, which would block an open) in the file's place is not served either.
  fs::create_directory(p);
  ASSERT_TRUE(c.send(request("GET", target)));
  r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, kNotFound);
  fs::remove(p);
  // With no writer, a plain blocking open of this pipe for reading would not return, and the
  // answer below would not arrive.
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  ASSERT_TRUE(c.send(request("GET", target)));
  r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, kNotFound);
  fs::remove(p);

  // Another file under the name is not the one registered; registering it again serves it.
  write_file(p, "back again");
  ASSERT_TRUE(c.send(request("GET", target)));
  r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->head, kNotFound);
  // The id depends on the path alone, so registering again gives the same address, now tied to the
  // new file.
  EXPECT_EQ(register_file(p), target);
  ASSERT_TRUE(c.send(request("GET", target)));
  r = c.read_response();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "back again");
}

// A file rewritten while it plays (a download finishing, a re-encode written over it, a file
// renamed over it) must not lend its bytes to ranges of a stream begun on the old one.
TEST_F(MediaServerTest, FileChangedAfterRegistrationIsNotFound) {
  fs::path p = *dir_ / "changing.mp4";
  fs::path other = *dir_ / "other.mp4";
  // Each change leaves something as it was. Growing alters the size; the rewrite keeps the 13
  // bytes of length; the rename brings identical bytes in a different file. Checking size or
  // content alone would therefore miss a case.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"grown", [&] { write_file(p, "first content, then more"); }},
      {"rewritten in place, same size",
       [&] {
         // The pause lets the modification time differ from the one at registration, since the
         // size does not change.
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         write_file(p, "FIRST CONTENT");
       }},
      {"renamed over", [&] {
         write_file(other, "first content");
         fs::rename(other, p);
       }}};
  for (const auto& [what, change] : changes) {
    // Each round restores the content and registers again, so the change of the previous round
    // does not affect it.
    write_file(p, "first content");
    std::string target = register_file(p);
    RawClient c = connect();
    ASSERT_TRUE(c.send(request("GET", target, "Range: bytes=0-4\r\n")));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "first") << what;
    change();
    // This range would continue the stream and is valid for the old file, so the 404 can only come
    // from the change.
    ASSERT_TRUE(c.send(request("GET", target, "Range: bytes=5-\r\n")));
    r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, kNotFound) << what;
  }
  fs::remove(p);
}

TEST_F(MediaServerTest, ContentTypeByExtension) {
  // Only the text after the last dot counts, in any letter case. A dot that begins the name starts
  // no extension, so ".mp4" has none, while "..mp4" has one because its second dot is not the
  // first character.
  const std::pair<const char*, const char*> cases[] = {
      {"a.mp4", "video/mp4"},
      {"a.M4V", "video/mp4"},
      {"a.mkv", "video/x-matroska"},
      {"a.b.WebM", "video/webm"},
      {"a.avi", "video/x-msvideo"},
      {"a.mov", "video/quicktime"},
      {"a.ogv", "video/ogg"},
      {"a.mpg", "video/mpeg"},
      {"a.mpeg", "video/mpeg"},
      // The designed table sends these five as application/octet-stream; this engine gets a
      // type from its own list.
      {"a.WMV", "video/x-ms-asf"},
      {"a.flv", "video/x-flv"},
      {"a.3gp", "video/3gpp"},
      {"a.mts", "video/mpeg"},
      {"a.m2ts", "video/mpeg"},
      {"a.ts", "application/octet-stream"},
      {".mp4", "application/octet-stream"},
      {"..mp4", "video/mp4"},
      {"noext", "application/octet-stream"},
      {"a.", "application/octet-stream"},
      {"a.mp4.part", "application/octet-stream"},
      {"\xC3\x89t\xC3\xA9.MOV", "video/quicktime"},
  };
  fs::path sub = *dir_ / "types";
  fs::create_directory(sub);
  RawClient c = connect();
  for (const auto& [name, type] : cases) {
    write_file(sub / name, "x");
    // HEAD is enough, since the type is in the head. The file holds one byte, hence the length of
    // 1 expected below.
    ASSERT_TRUE(c.send(request("HEAD", register_file(sub / name))));
    auto r = c.read_response(true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->head, ok_head(type, true, 1)) << name;
  }
}

// FNV-1a 64 of the path with "/" turned into "\", letter case kept.
std::string expected_id(std::string path) {
  // Computed independently of the server, so a change to its id scheme, which would alter existing
  // addresses, shows here.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (char ch : path) {
    if (ch == '/') ch = '\\';
    // The cast matters for bytes above 0x7F: a negative char would be sign-extended and change the
    // upper bits of the hash.
    h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ULL;
  }
  // Sixteen hex digits and the terminating zero. The format pads with leading zeros, so ids have a
  // fixed length.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

TEST_F(MediaServerTest, RegisterMedia) {
  fs::path file = *dir_ / "Register.MP4";
  write_file(file, "first");
  auto url = server_->register_media(file.string());
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, "http://127.0.0.1:" + std::to_string(server_->port()) + "/" + server_->token() +
                      "/" + expected_id(file.string()));

  EXPECT_FALSE(server_->register_media(dir_->string()));
  EXPECT_FALSE(server_->register_media((*dir_ / "missing.mp4").string()));
  EXPECT_FALSE(server_->register_media(""));
  // File calls stop at the zero byte and would open Register.MP4, so the path has to be refused
  // before it reaches them.
  EXPECT_FALSE(server_->register_media(file.string() + std::string(1, '\0') + "x"));
  // The first link leads to a regular file and is accepted. The second has no target, so there is
  // nothing to register.
  fs::create_symlink(file, *dir_ / "link.mp4");
  fs::create_symlink(*dir_ / "nowhere", *dir_ / "dangling.mp4");
  EXPECT_TRUE(server_->register_media((*dir_ / "link.mp4").string())) << "links are followed";
  EXPECT_FALSE(server_->register_media((*dir_ / "dangling.mp4").string()));

  // A name that differs only in letter case is another file with its own id; registering it
  // leaves the first address serving the first file.
  fs::path other = *dir_ / "register.mp4";
  write_file(other, "second file");
  auto url2 = server_->register_media(other.string());
  ASSERT_TRUE(url2);
  EXPECT_NE(*url2, *url);
  // Both addresses are fetched after the second registration, which shows that neither entry
  // replaced the other.
  for (const auto& [address, body] : {std::pair{*url, "first"}, std::pair{*url2, "second file"}}) {
    RawClient c = connect();
    ASSERT_TRUE(c.send(request("GET", target_of(address))));
    auto r = c.read_response();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, body);
  }
  // Registering again is idempotent and keeps serving.
  EXPECT_EQ(server_->register_media(other.string()), url2);
}

// Two servers run in one process at the same time, so token and port must belong to the instance
// and not be shared.
TEST(MediaServerStart, TokenIsFreshAndWellFormed) {
  auto a = MediaServer::start();
  auto b = MediaServer::start();
  ASSERT_TRUE(a && b);
  auto lower_hex = [](const std::string& t) {
    return t.size() == 32 && t.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  EXPECT_TRUE(lower_hex(a->token())) << a->token();
  EXPECT_TRUE(lower_hex(b->token())) << b->token();
  EXPECT_NE(a->token(), b->token());
  // Both are still listening, so the system cannot have given them the same port.
  EXPECT_NE(a->port(), b->port());
  EXPECT_GT(a->port(), 0);
}

// Linux lists one directory per thread here, with the thread's name in comm. Each name ends in a
// newline, so a search that includes it does not match a longer name with the same beginning.
std::string thread_names() {
  std::string names;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(e.path() / "comm");
    std::string n;
    std::getline(comm, n);
    names += n + "\n";
  }
  return names;
}

TEST_F(MediaServerTest, ThreadsCarryTheirNames) {
  EXPECT_NE(thread_names().find("media-accept\n"), std::string::npos);
  RawClient c = connect();
  ASSERT_TRUE(c.send(request("OPTIONS", "*")));
  // The answer shows that the connection's thread is running. The client stays open until the test
  // ends, so the thread is still there when the names are read.
  ASSERT_TRUE(c.read_response());
  EXPECT_NE(thread_names().find("media-conn\n"), std::string::npos);
}

TEST(MediaServerStart, FailureLeavesNoServer) {
  // Without a free descriptor the listener cannot be made; start must answer null, not crash.
  auto start_without_descriptors = [] {
    // Zero for both limits. An unprivileged process cannot raise the hard limit again, so this
    // must not happen in the test process itself.
    rlimit none{};
    ::setrlimit(RLIMIT_NOFILE, &none);
    // The exit code carries the result to the parent. _Exit skips destructors and exit handlers,
    // which might need descriptors.
    std::_Exit(MediaServer::start() == nullptr ? 0 : 1);
  };
  // The statement runs in a child process, so the other tests keep their descriptors.
  EXPECT_EXIT(start_without_descriptors(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvena::media
