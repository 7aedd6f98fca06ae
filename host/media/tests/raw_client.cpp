#include "raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orvena::media::testing {

RawClient::RawClient(int port, int timeout_ms) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and end the test process.
    ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void RawClient::finish_sending() { ::shutdown(fd_, SHUT_WR); }

bool RawClient::fill() {
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    pending_.append(buf, static_cast<size_t>(n));
    return true;
  }
}

std::optional<Response> RawClient::read_response(bool head_only) {
  size_t end;
  // Searching the whole buffer again finds a terminator split across two reads.
  while ((end = pending_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill()) return std::nullopt;
  }
  Response r;
  r.head = pending_.substr(0, end + 4);
  pending_.erase(0, end + 4);
  // In "HTTP/1.1 200" the code starts at offset 9; a shorter head keeps status 0.
  if (r.head.size() > 12) r.status = std::atoi(r.head.c_str() + 9);
  size_t length = 0;
  if (auto at = r.head.find("\r\nContent-Length: "); at != std::string::npos) {
    // 18 is the length of the searched text, line break included. Without a match length stays 0
    // and body bytes remain in pending_.
    length = std::strtoull(r.head.c_str() + at + 18, nullptr, 10);
  }
  if (head_only) return r;
  while (pending_.size() < length) {
    if (!fill()) break;  // a cut-short body shows as a body shorter than Content-Length
  }
  size_t take = pending_.size() < length ? pending_.size() : length;
  r.body = pending_.substr(0, take);
  pending_.erase(0, take);
  return r;
}

std::optional<std::string> RawClient::read_until_close() {
  for (;;) {
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) {
      if (errno == ECONNRESET) break;
      return std::nullopt;  // still open at the time-out
    }
    pending_.append(buf, static_cast<size_t>(n));
  }
  std::string rest = std::move(pending_);
  // A moved-from string has an unspecified value, so it is emptied explicitly.
  pending_.clear();
  return rest;
}

}  // namespace orvena::media::testing
