// 500 keep-alive connections reading random 1 MiB ranges of a 1 GiB sparse file for 20 s, with
// the server's connection limits raised above that.
// One epoll thread drives every client so the two server cores are not starved; every head is
// compared byte for byte and every body byte against pread of the same file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "media/media_server.h"
#include "media/server_options.h"
#include "platform/platform.h"

namespace orvena::media {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Requests ask for kRangeSize bytes at any offset up to kFileSize - kRangeSize, so a range is not
// aligned to the marks or to pages.
constexpr uint64_t kFileSize = 1ull << 30;
constexpr uint64_t kRangeSize = 1ull << 20;
constexpr int kConnections = 500;
constexpr auto kRunTime = std::chrono::seconds(20);
// Requests stop after kRunTime, and responses still arriving get this much longer. The run
// therefore ends after about 28 s at the latest, even if the server stalls.
constexpr auto kDrainTime = std::chrono::seconds(8);

// Both ends are inclusive, so the length is end - start + 1: a range of 5 to 1048580 gives
// Content-Length 1048576.
std::string expected_head(uint64_t start, uint64_t end) {
  return "HTTP/1.1 206 Partial Content\r\n"
         "Access-Control-Allow-Origin: *\r\n"
         "Access-Control-Allow-Headers: Range\r\n"
         "Access-Control-Allow-Methods: GET, HEAD, OPTIONS\r\n"
         "Access-Control-Expose-Headers: Content-Range, Content-Length, Accept-Ranges\r\n"
         "Cache-Control: private, max-age=600\r\n"
         "Accept-Ranges: bytes\r\n"
         "Content-Type: video/mp4\r\n"
         "Connection: keep-alive\r\n"
         "Content-Range: bytes " +
         std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(kFileSize) +
         "\r\n"
         "Content-Length: " +
         std::to_string(end - start + 1) + "\r\n\r\n";
}

// A sparse file with a position-dependent 4 KiB mark somewhere in every MiB, so any 1 MiB
// range crosses data and any misplaced byte shows.
void make_sparse_file(const fs::path& p) {
  // The file must exist before the fstream below opens it, because in | out does not create one.
  // Growing it with resize_file leaves a hole that reads as zeros.
  std::ofstream(p, std::ios::binary).close();
  fs::resize_file(p, kFileSize);
  std::fstream out(p, std::ios::binary | std::ios::in | std::ios::out);
  // 512 words of 8 bytes make the 4096 bytes written for each mark.
  std::vector<uint64_t> mark(512);
  for (uint64_t m = 0; m < kFileSize / kRangeSize; ++m) {
    // The remainder is 0 to 254, so the mark ends at most 255 * 4096 = 1044480 bytes into its MiB
    // and cannot spill into the next. For m = 1 it is 7919 % 255 = 14, giving offset 1048576 +
    // 57344 = 1105920.
    uint64_t offset = m * kRangeSize + (m * 7919 % 255) * 4096;
    // Each word is its own file offset times an odd constant. That product is unique modulo 2^64,
    // so no two mark words are equal.
    for (size_t i = 0; i < mark.size(); ++i) mark[i] = (offset + i * 8) * 0x9E3779B97F4A7C15ULL;
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(reinterpret_cast<const char*>(mark.data()), 4096);
  }
  out.close();
  // Checked after close, because close flushes the last buffered bytes and a failed flush shows
  // only then.
  ASSERT_FALSE(out.fail());
}

// One connection's state. fd is -1 once closed; received counts body bytes of the current
// response, so start + received is the file offset of the next one.
struct Client {
  int fd = -1;
  enum class Phase { Connecting, Head, Body } phase = Phase::Connecting;
  std::string head;
  uint64_t start = 0, received = 0;
  int requests = 0;
};

struct Stats {
  uint64_t responses = 0, bytes = 0, failures = 0;
  std::string first_failure;
};

// Drives all clients from the calling thread, so nothing here is locked. The file descriptor is
// borrowed: it must stay open during run() and is not closed here.
class LoadRun {
 public:
  LoadRun(int port, std::string target, int file)
      : port_(port), target_(std::move(target)), file_(file) {}

  Stats run() {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    // Sized once before any event is registered. The index in this vector is what epoll hands back
    // to find the client.
    clients_.resize(kConnections);
    for (int i = 0; i < kConnections; ++i) open_client(i);
    auto begin = Clock::now();
    std::vector<epoll_event> events(256);
    while (open_ > 0) {
      auto now = Clock::now();
      // Ends the loop when a connection hangs; without it open_ might not reach zero and the test
      // would not finish.
      if (now - begin > kRunTime + kDrainTime) {
        fail("responses still in flight " + std::to_string(open_) +
             " connections after the drain time");
        break;
      }
      // Set before the events are handled, so a client finishing its response in this pass closes
      // instead of asking again.
      stopping_ = now - begin >= kRunTime;
      // The 100 ms limit brings the loop back to the clock checks even when no socket is ready.
      int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
      for (int k = 0; k < n; ++k) on_event(static_cast<int>(events[k].data.u32), events[k].events);
    }
    // Descriptors are still open here only after the drain time ran out. The request count also
    // catches a client that was starved for the whole run.
    for (auto& c : clients_) {
      if (c.fd >= 0) ::close(c.fd);
      if (c.requests == 0) fail("a connection completed no request");
    }
    ::close(epoll_);
    return stats_;
  }

 private:
  // Counts each failure but keeps the first message, since later ones are often consequences of
  // it.
  void fail(const std::string& why) {
    if (stats_.failures++ == 0) stats_.first_failure = why;
  }

  void open_client(int i) {
    Client& c = clients_[static_cast<size_t>(i)];
    c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int rc = ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // A non-blocking connect usually reports EINPROGRESS. Its outcome arrives later as
    // writability, which is why EPOLLOUT is watched first.
    if (rc != 0 && errno != EINPROGRESS) {
      fail(std::string("connect: ") + std::strerror(errno));
      ::close(c.fd);
      c.fd = -1;
      return;
    }
    epoll_event ev{};
    ev.events = EPOLLOUT;
    ev.data.u32 = static_cast<uint32_t>(i);
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    ++open_;
  }

  void close_client(Client& c) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    // on_event ignores a client with fd -1, and open_ must drop exactly once per opened client or
    // run() would not end properly.
    c.fd = -1;
    --open_;
  }

  // The request is tiny, so one send always takes it whole on a fresh or drained socket.
  void send_request(Client& c) {
    // The upper bound is inclusive and leaves room for a full range: the largest start gives a
    // last byte of kFileSize - 1.
    c.start = std::uniform_int_distribution<uint64_t>(0, kFileSize - kRangeSize)(rng_);
    std::string req = "GET " + target_ +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=" + std::to_string(c.start) +
                      "-" + std::to_string(c.start + kRangeSize - 1) + "\r\n\r\n";
    if (::send(c.fd, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
      fail(std::string("send: ") + std::strerror(errno));
      close_client(c);
      return;
    }
    c.phase = Client::Phase::Head;
    c.head.clear();
    c.received = 0;
  }

  void on_event(int i, uint32_t events) {
    Client& c = clients_[static_cast<size_t>(i)];
    if (c.fd < 0) return;
    if (c.phase == Client::Phase::Connecting) {
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &err, &len);
      // Writability alone does not mean success; SO_ERROR holds the result of the connect.
      if (err != 0) {
        fail(std::string("connect: ") + std::strerror(err));
        close_client(c);
        return;
      }
      // The events are level-triggered, so a writable socket left on EPOLLOUT would wake the loop
      // continually.
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u32 = static_cast<uint32_t>(i);
      ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
      send_request(c);
      return;
    }
    (void)events;
    // One read per event is enough, as epoll reports the socket again while data remains. This
    // also shares the thread among the clients.
    ssize_t n = ::recv(c.fd, buf_, sizeof buf_, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Clients close first, after a complete response, so an end of stream seen here is a failure.
    if (n <= 0) {
      fail(n == 0 ? "connection closed mid-response"
                  : std::string("recv: ") + std::strerror(errno));
      close_client(c);
      return;
    }
    const char* p = buf_;
    size_t left = static_cast<size_t>(n);
    if (c.phase == Client::Phase::Head) {
      // Bytes of this head from earlier reads. With old = 300 and a head of 450 bytes, the first
      // 150 bytes of this read are head and the rest is body.
      size_t old = c.head.size();
      c.head.append(p, left);
      size_t end = c.head.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (c.head.size() > 4096) {
          fail("head too long");
          close_client(c);
        }
        return;
      }
      size_t head_len = end + 4;
      if (c.head.compare(0, head_len, expected_head(c.start, c.start + kRangeSize - 1)) != 0) {
        fail("unexpected head: " + c.head.substr(0, head_len));
        close_client(c);
        return;
      }
      p += head_len - old;
      left -= head_len - old;
      c.phase = Client::Phase::Body;
    }
    // The next request goes out only after this body is complete, so surplus bytes cannot belong
    // to another response.
    if (c.received + left > kRangeSize) {
      fail("more bytes than Content-Length");
      close_client(c);
      return;
    }
    // Nothing is left when the read ended exactly at the end of the head. Otherwise left is at
    // most the size of buf_, which check_ matches.
    if (left > 0) {
      if (::pread(file_, check_, left, static_cast<off_t>(c.start + c.received)) !=
              static_cast<ssize_t>(left) ||
          std::memcmp(check_, p, left) != 0) {
        fail("body differs from the file at " + std::to_string(c.start + c.received));
        close_client(c);
        return;
      }
      c.received += left;
      stats_.bytes += left;
    }
    if (c.received == kRangeSize) {
      ++stats_.responses;
      ++c.requests;
      if (stopping_) {
        close_client(c);
      } else {
        send_request(c);
      }
    }
  }

  const int port_;
  const std::string target_;
  const int file_;
  int epoll_ = -1;
  int open_ = 0;
  bool stopping_ = false;
  std::vector<Client> clients_;
  std::mt19937_64 rng_{20240611};
  Stats stats_;
  // The two buffers make the object over 512 KiB, so the test creates it on the heap.
  char buf_[262144];
  char check_[262144];
};

TEST(MediaServerLoad, FiveHundredKeepAliveClientsReadRandomRanges) {
  // Two descriptors per connection live in this one process.
  rlimit lim;
  ::getrlimit(RLIMIT_NOFILE, &lim);
  if (lim.rlim_cur < 4096 && lim.rlim_max > lim.rlim_cur) {
    lim.rlim_cur = lim.rlim_max < 4096 ? lim.rlim_max : 4096;
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
  // Client and server ends need 1000 descriptors; the other 64 cover listener, epoll and files.
  ASSERT_GE(lim.rlim_cur, static_cast<rlim_t>(2 * kConnections + 64)) << "descriptor limit too low";

  std::string tmpl = (fs::temp_directory_path() / "orvena-media-load-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  fs::path dir(tmpl);
  fs::path file = dir / "big.mp4";
  make_sparse_file(file);
  auto opened = platform::open_regular_file(file.native());
  ASSERT_TRUE(opened.ok());
  // Borrowed from opened, which has to outlive the run.
  int fd = opened->fd.get();

  // Far more connections than the program admits at once: the load is on the server's
  // threads and copies, so the limits are raised to let every client in.
  ServerOptions options;
  options.max_connections = kConnections + 16;
  options.max_unproven = kConnections + 16;
  auto server = start_media_server(options);
  ASSERT_TRUE(server);
  auto url = server->register_media(file.string());
  ASSERT_TRUE(url);
  auto run = std::make_unique<LoadRun>(server->port(), url->substr(url->find('/', 7)), fd);
  auto t0 = Clock::now();
  Stats s = run->run();
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf(
      "load: %d connections, %.1f s, %llu responses, %.0f MiB checked (%.0f MiB/s), %llu "
      "failures\n",
      kConnections, secs, static_cast<unsigned long long>(s.responses),
      static_cast<double>(s.bytes) / 1048576.0, static_cast<double>(s.bytes) / 1048576.0 / secs,
      static_cast<unsigned long long>(s.failures));
  EXPECT_EQ(s.failures, 0u) << "first failure: " << s.first_failure;
  // More responses than connections means at least one connection was used again.
  EXPECT_GT(s.responses, static_cast<uint64_t>(kConnections));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvena::media
