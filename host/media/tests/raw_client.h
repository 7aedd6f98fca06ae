#pragma once
// A blocking loopback client over a raw socket: the tests speak bytes, not a library's idea
// of HTTP. Test thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvena::media::testing {

struct Response {
  std::string head;  // through the empty line
  std::string body;
  int status = 0;
};

class RawClient {
 public:
  explicit RawClient(int port, int timeout_ms = 5000);
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(std::string_view bytes);
  // Half-closes: the server sees the end of the stream, the answer can still come back.
  void finish_sending();
  // One response; the body is Content-Length bytes unless `head_only`. nullopt when the
  // connection ends (or times out) before the head is complete.
  std::optional<Response> read_response(bool head_only = false);
  // Reads until the peer closes; nullopt when it stays open past the time-out.
  std::optional<std::string> read_until_close();
  // The peer closed and sent nothing more.
  bool closed_silently() {
    auto rest = read_until_close();
    return rest && rest->empty();
  }

 private:
  // Appends what one recv brings to pending_; false on end of stream, error or time-out.
  bool fill();
  int fd_ = -1;
  std::string pending_;
};

}  // namespace orvena::media::testing
