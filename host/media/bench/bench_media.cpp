// Throughput of the media server against nginx on the same 1 GiB file, side by side:
//   (a) whole-file reads in 128 MiB ranges, (b) random 1 MiB ranges; keep-alive, 1 and 16
//   connections. nginx is started here on loopback with a temporary configuration (sendfile
//   on) and stopped at the end; without it only this server's column is filled.
// Usage: bench_media [seconds per turn, default 0.25] [rounds, default 16]
// With 16 connections the servers take short turns, round after round; with one connection
// they answer requests in turn, one request each. Each server's figures add up over all its
// turns, so load from other programs on the machine falls on all of them alike.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "media/media_server.h"
#include "media/server_options.h"

// POSIX leaves it to the program to declare this; the spawned nginx is given the same environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Exactly eight big ranges (8 x 128 MiB), so whole-file reading wraps to the start without a
// shorter last range.
constexpr uint64_t kFileSize = 1ull << 30;
constexpr uint64_t kBigRange = 128ull << 20;
constexpr uint64_t kSmallRange = 1ull << 20;

enum class Workload { WholeFile, RandomMiB };

// `target` is the path part of the URL with its leading slash, placed as it is in the GET line.
struct Endpoint {
  int port;
  std::string target;
};

// Returns a blocking loopback socket that the caller must close, or -1. The Nginx class also uses
// it to probe whether the server accepts connections yet.
int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Small requests go out at once instead of waiting for earlier data to be acknowledged, which
  // would add delay to the measured time.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// One keep-alive connection asking for the ranges of a workload, one request at a time.
class RangeClient {
 public:
  // A failed connection is kept as -1 and reported by the first request. The seed also picks the
  // first big range, to spread parallel clients over the file: seed 1601 gives 1601 % 8 = 1, a
  // start at 128 MiB.
  RangeClient(const Endpoint& ep, Workload w, unsigned seed)
      : fd_(connect_to(ep.port)),
        target_(ep.target),
        workload_(w),
        rng_(seed),
        next_big_((seed % 8) * kBigRange),
        buf_(1 << 20) {}
  ~RangeClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  RangeClient(const RangeClient&) = delete;
  RangeClient& operator=(const RangeClient&) = delete;

  // Body bytes of one whole 206 response, or nullopt with `error` set.
  std::optional<uint64_t> request(std::string& error) {
    if (fd_ < 0) {
      error = "connect failed";
      return std::nullopt;
    }
    uint64_t start, len;
    if (workload_ == Workload::WholeFile) {
      start = next_big_;
      len = kBigRange;
      // After the range starting at 896 MiB the sum is 1 GiB, and the remainder brings the client
      // back to 0.
      next_big_ = (next_big_ + kBigRange) % kFileSize;
    } else {
      // The upper bound is inclusive: the last possible start leaves exactly 1 MiB. Starts fall on
      // any byte, not on page boundaries.
      start = std::uniform_int_distribution<uint64_t>(0, kFileSize - kSmallRange)(rng_);
      len = kSmallRange;
    }
    // The end of an HTTP byte range is inclusive, hence the -1: start 0 with 1 MiB asks for bytes
    // 0-1048575.
    std::string req = "GET " + target_ +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=" + std::to_string(start) +
                      "-" + std::to_string(start + len - 1) + "\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of
    // SIGPIPE. A partial send counts as a failure too.
    if (::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size())) {
      error = "send failed";
      return std::nullopt;
    }
    std::string head;
    size_t head_end;
    // The head may arrive in pieces, and the last piece may already carry body bytes; these stay
    // in `head` and are counted below.
    while ((head_end = head.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = ::recv(fd_, buf_.data(), 65536, 0);
      if (n <= 0) {
        error = "closed before the head";
        return std::nullopt;
      }
      head.append(buf_.data(), static_cast<size_t>(n));
    }
    // A 200 would mean that the range was ignored and the whole file is coming, so no other status
    // than 206 is accepted.
    if (head.compare(0, 12, "HTTP/1.1 206") != 0) {
      error = "unexpected status: " + head.substr(0, head.find('\r'));
      return std::nullopt;
    }
    // Body bytes that came along with the head: 65536 bytes received with a head of 300, blank
    // line included, make a start of 65236.
    uint64_t got = head.size() - (head_end + 4);
    while (got < len) {
      // Asking for no more than the rest ends the loop exactly at the body's end. Each read
      // overwrites the buffer, as the content is counted and not compared.
      size_t want = static_cast<size_t>(std::min<uint64_t>(buf_.size(), len - got));
      ssize_t n = ::recv(fd_, buf_.data(), want, 0);
      if (n <= 0) {
        error = "short body";
        return std::nullopt;
      }
      got += static_cast<uint64_t>(n);
    }
    if (got != len) {
      error = "longer body than asked for";
      return std::nullopt;
    }
    // The response has been read to its end here, so the connection is ready for the next request.
    // After a failure it is not, and the callers stop using the client.
    return len;
  }

 private:
  int fd_;
  std::string target_;
  Workload workload_;
  std::mt19937_64 rng_;
  // Start of the next whole-file range, a multiple of kBigRange below kFileSize.
  uint64_t next_big_;
  std::vector<char> buf_;
};

// CPU seconds (user + system) used so far by a process and, for nginx, its workers.
double process_cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or parentheses, so counting
  // fields is reliable only after the last one. A process that is gone gives an empty text and 0
  // seconds.
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return 0;
  unsigned long long utime = 0, stime = 0;
  // Fields after the command: state is field 3; utime and stime are fields 14 and 15.
  const char* p = stat.c_str() + paren + 2;
  // Eleven steps lead from field 3 to field 14. If the text ends early, `p` becomes an empty
  // string and both times stay 0.
  for (int field = 3; field < 14 && *p; ++field)
    p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
  std::sscanf(p, "%llu %llu", &utime, &stime);
  // The kernel counts in clock ticks: at 100 ticks per second, 250 ticks are 2.5 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Goes one level down, to the direct children, which is where nginx's master has its workers. If
// the list cannot be read, the process's own time is the result.
double tree_cpu_seconds(pid_t pid) {
  double total = process_cpu_seconds(pid);
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  pid_t child;
  while (children >> child) total += process_cpu_seconds(child);
  return total;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  in >> one;
  return one.empty() ? "?" : one;
}

// Totals over the turns of one server in one workload.
struct Figures {
  uint64_t bytes = 0;
  // Wall-clock time. A turn with many connections adds its length once, not once per connection.
  double seconds = 0;
  double cpu_seconds = 0;  // the server's, for nginx its workers' too
  bool failed = false;

  // 2147483648 bytes in 0.5 seconds are 2048 MiB / 0.5 = 4096 MiB/s. Without any time the result
  // is 0 and not a division by zero.
  double mib_per_s() const {
    return seconds > 0 ? static_cast<double>(bytes) / 1048576.0 / seconds : 0;
  }
  double cpu_per_gib() const {
    return bytes > 0 ? cpu_seconds / (static_cast<double>(bytes) / 1073741824.0) : 0;
  }
};

// One turn: `connections` keep-alive clients for about `seconds`, added to `into`.
void measure(const Endpoint& ep, pid_t server, Workload w, int connections, double seconds,
             Figures& into) {
  // A pid of 0 leaves the CPU time out, as the warm-up run does.
  double cpu0 = server > 0 ? tree_cpu_seconds(server) : 0;
  std::vector<std::thread> threads;
  // One slot per thread, added up after the joins, so the counters need no lock.
  std::vector<uint64_t> bytes(static_cast<size_t>(connections), 0);
  std::atomic<bool> failed{false};
  std::string first_error;
  auto t0 = Clock::now();
  auto deadline =
      t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (int i = 0; i < connections; ++i) {
    threads.emplace_back([&, i] {
      // The seeds depend on the connection's number and the connection count alone, so the servers
      // are asked for the same sequence of ranges, and so is each further turn. Connecting happens
      // inside the thread and is part of the measured time.
      RangeClient client(ep, w, static_cast<unsigned>(i + 1 + 100 * connections));
      std::string error;
      // The clock is checked between requests, so a request under way at the deadline is still
      // finished.
      while (Clock::now() < deadline) {
        auto r = client.request(error);
        if (!r) {
          // The exchange lets a single thread through to write `first_error`; it is read after the
          // joins.
          if (!failed.exchange(true)) first_error = error;
          return;
        }
        bytes[static_cast<size_t>(i)] += *r;
      }
    });
  }
  for (auto& t : threads) t.join();
  // Taken after the last thread has ended, so the time of requests that overran the deadline is
  // counted along with their bytes.
  into.seconds += std::chrono::duration<double>(Clock::now() - t0).count();
  if (server > 0) into.cpu_seconds += tree_cpu_seconds(server) - cpu0;
  if (failed) {
    // `into` lasts over many turns, so a server that keeps failing is reported once.
    if (!into.failed) std::fprintf(stderr, "  failure: %s\n", first_error.c_str());
    into.failed = true;
  }
  for (uint64_t b : bytes) into.bytes += b;
}

// One connection per server; requests go to the servers in turn, one at a time, so each
// request of one server meets the same background load as its neighbours of the others.
void measure_alternating(const std::vector<Endpoint>& eps, const std::vector<pid_t>& pids,
                         Workload w, double seconds_each, std::vector<Figures>& into) {
  // The clients are held by pointer because RangeClient can be neither copied nor moved into a
  // vector. `eps`, `pids` and `into` must have the same length, as one index serves all three.
  std::vector<std::unique_ptr<RangeClient>> clients;
  std::vector<double> cpu0;
  for (size_t k = 0; k < eps.size(); ++k) {
    // The same seed for all of them, so the servers are asked for the same ranges in the same
    // order.
    clients.push_back(std::make_unique<RangeClient>(eps[k], w, 7));
    cpu0.push_back(tree_cpu_seconds(pids[k]));
  }
  // The time is one budget for all servers together: three servers at 4 seconds each run for about
  // 12.
  auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                         seconds_each * static_cast<double>(eps.size())));
  for (size_t turn = 0; Clock::now() < deadline; ++turn) {
    for (size_t j = 0; j < eps.size(); ++j) {
      // The server that goes first changes with each turn: with three of them, turn 0 runs 0, 1, 2
      // and turn 1 runs 1, 2, 0.
      size_t k = (turn + j) % eps.size();
      // A failed server is left out from then on, while the others keep running.
      if (into[k].failed) continue;
      std::string error;
      auto t0 = Clock::now();
      auto r = clients[k]->request(error);
      into[k].seconds += std::chrono::duration<double>(Clock::now() - t0).count();
      if (!r) {
        std::fprintf(stderr, "  failure: %s\n", error.c_str());
        into[k].failed = true;
        continue;
      }
      into[k].bytes += *r;
    }
  }
  // The CPU time spans the whole run, but a server gets requests from here just in its own share
  // of it.
  for (size_t k = 0; k < eps.size(); ++k)
    into[k].cpu_seconds += tree_cpu_seconds(pids[k]) - cpu0[k];
}

bool make_file(const fs::path& p) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  std::vector<uint64_t> block((8u << 20) / 8);
  for (uint64_t off = 0; off < kFileSize; off += block.size() * 8) {
    // Multiplying by an odd constant modulo 2^64 is one-to-one, so no two eight-byte words of the
    // file are equal. 128 blocks of 8 MiB make up the file.
    for (size_t i = 0; i < block.size(); ++i) block[i] = (off + i * 8) * 0x9E3779B97F4A7C15ULL;
    out.write(reinterpret_cast<const char*>(block.data()),
              static_cast<std::streamsize>(block.size() * 8));
  }
  // Closing flushes the stream's buffer, so a full disk may not show until now; hence the check
  // comes after it.
  out.close();
  return !out.fail();
}

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back. The socket
// is closed again so that nginx can bind that number itself.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// An nginx child process. The constructor blocks until a connection succeeds or the start has
// failed, and a `pid_` above 0 is what marks it as running.
class Nginx {
 public:
  // Serves `root` on 127.0.0.1; nullopt-like (pid 0) when nginx is missing or does not come up.
  Nginx(const fs::path& work, const fs::path& root) {
    port_ = free_port();
    fs::create_directories(work / "temp");
    std::ofstream conf(work / "nginx.conf");
    // With "daemon off" the master stays the direct child, so the pid from the spawn call is the
    // one to measure, signal and wait for. The high keepalive_requests keeps nginx from closing a
    // connection in the middle of a run.
    conf << "daemon off;\nmaster_process on;\nworker_processes auto;\n"
         << "pid " << (work / "nginx.pid").string() << ";\n"
         << "error_log " << (work / "error.log").string() << " error;\n"
         << "events { worker_connections 1024; }\n"
         << "http {\n  access_log off;\n  sendfile on;\n"
         << "  keepalive_requests 1000000;\n  keepalive_timeout 75s;\n"
         << "  types { video/mp4 mp4; }\n  default_type application/octet-stream;\n";
    // Puts nginx's scratch folders under the benchmark's own folder instead of its built-in
    // locations, which may not be writable.
    for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      conf << "  " << t << "_temp_path " << (work / "temp" / t).string() << ";\n";
    }
    conf << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root.string()
         << ";\n  }\n}\n";
    // The configuration must be on disk before nginx starts and reads it.
    conf.close();
    std::string conf_path = (work / "nginx.conf").string(), prefix = work.string() + "/",
                err = (work / "error.log").string();
    const char* argv[] = {"nginx",     "-p", prefix.c_str(),    "-e",
                          err.c_str(), "-c", conf_path.c_str(), nullptr};
    if (::posix_spawnp(&pid_, "nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      // The pid is unspecified after a failed spawn, so it is reset for running() and stop().
      pid_ = 0;
      return;
    }
    // Up to 100 tries 50 ms apart, about 5 seconds. The first connection that succeeds leaves with
    // `pid_` set; running out of tries ends in stop(), which clears it.
    for (int i = 0; i < 100; ++i) {
      int fd = connect_to(port_);
      if (fd >= 0) {
        ::close(fd);
        return;
      }
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
      ::usleep(50000);
    }
    stop();
  }
  ~Nginx() { stop(); }
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  // Clearing `pid_` makes a second call do nothing, so the destructor may follow a stop() made by
  // the constructor.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  pid_t pid_ = 0;
  int port_ = 0;
};

// The media server in a child process, forked before the benchmark starts any thread.
class ServerProcess {
 public:
  // Two pipes link the processes: over one the child reports its port and request target, the
  // other stays open as a sign that the parent still wants it.
  ServerProcess(const orvena::media::ServerOptions& options, const fs::path& file) {
    int to_parent[2], to_child[2];
    if (::pipe2(to_parent, O_CLOEXEC) != 0 || ::pipe2(to_child, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_parent[0]);
      ::close(to_child[1]);
      auto server = orvena::media::start_media_server(options);
      // This line stands if the start or the registration fails; its port 0 makes running() false
      // in the parent.
      std::string line = "0 /\n";
      if (server) {
        auto url = server->register_media(file.string());
        // The search from index 7 steps over the seven characters of the http scheme prefix, so it
        // finds the slash that opens the path; from there on the text is the request target.
        if (url)
          line = std::to_string(server->port()) + " " + url->substr(url->find('/', 7)) + "\n";
      }
      if (::write(to_parent[1], line.data(), line.size()) < 0) std::_Exit(1);
      char c;
      // The parent sends nothing here, so the read blocks, and it returns 0 once no process holds
      // the writing end.
      while (::read(to_child[0], &c, 1) > 0) {
      }  // until the parent closes its end or goes away
      // Ends the child here, without running exit handlers or going on into the parent's code.
      std::_Exit(0);
    }
    ::close(to_parent[1]);
    ::close(to_child[0]);
    keep_alive_ = to_child[1];
    char buf[256];
    // Waits for the child's line. The parent's copy of the writing end is closed above, so a child
    // that dies without a word gives 0 instead of blocking for good.
    ssize_t n = pid_ > 0 ? ::read(to_parent[0], buf, sizeof buf - 1) : -1;
    ::close(to_parent[0]);
    if (n <= 0) return;
    buf[n] = '\0';
    char target[200];
    // The width of 199 leaves room for the closing NUL in `target`.
    if (std::sscanf(buf, "%d %199s", &endpoint_.port, target) == 2) endpoint_.target = target;
  }
  ~ServerProcess() {
    if (keep_alive_ >= 0) ::close(keep_alive_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return endpoint_.port > 0; }
  Endpoint endpoint() const { return endpoint_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int keep_alive_ = -1;
  Endpoint endpoint_{0, ""};
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 0.25;
  // atof gives 0 for text that is not a number, so such an argument falls back to the default too.
  if (seconds <= 0) seconds = 0.25;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 16;
  if (rounds <= 0) rounds = 16;
  ::signal(SIGPIPE, SIG_IGN);

  std::string tmpl = (fs::temp_directory_path() / "orvena-bench-media-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  fs::path dir(tmpl);
  fs::path root = dir / "www";
  fs::create_directories(root);
  // nginx's workers drop root rights: the file must be readable by anyone.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::path file = root / "big.mp4";
  std::printf("writing a 1 GiB file in %s ...\n", dir.c_str());
  std::fflush(stdout);
  if (!make_file(file)) {
    std::perror("write");
    fs::remove_all(dir);
    return 1;
  }

  // Each server runs in a process of its own, like nginx, so that the clients below share
  // nothing with it but the kernel.
  orvena::media::ServerOptions copy_options;
  // The second server differs from the first in this option alone, which makes the "copy loop"
  // column a measure of sendfile's effect.
  copy_options.use_sendfile = false;
  // The file must exist by now, since the child registers it as it starts. Both servers are forked
  // before measure() creates the first threads.
  ServerProcess ours(orvena::media::ServerOptions{}, file);
  ServerProcess ours_copy(copy_options, file);
  if (!ours.running() || !ours_copy.running()) {
    std::fprintf(stderr, "the media server did not start\n");
    fs::remove_all(dir);
    return 1;
  }
  Endpoint mine = ours.endpoint();
  Endpoint mine_copy = ours_copy.endpoint();

  Nginx nginx(dir / "nginx", root);
  Endpoint theirs{nginx.port(), "/big.mp4"};
  if (!nginx.running()) std::printf("nginx could not be started; its column stays empty\n");

  std::string load_before = load_average();
  // Warm the page cache so every cell reads from memory.
  Figures warm;
  // Pid 0 skips the CPU figures and `warm` is dropped. The servers all read the same file, so
  // warming it through one of them serves the others too.
  measure(mine, 0, Workload::WholeFile, 1, 0.5, warm);

  struct Row {
    const char* name;
    Workload w;
    int connections;
  };
  const Row rows[] = {{"(a) 128 MiB ranges", Workload::WholeFile, 1},
                      {"(a) 128 MiB ranges", Workload::WholeFile, 16},
                      {"(b) random 1 MiB ranges", Workload::RandomMiB, 1},
                      {"(b) random 1 MiB ranges", Workload::RandomMiB, 16}};
  std::printf(
      "\nloopback, 1 GiB file in the page cache, keep-alive; about %.1f s per server and row\n"
      "(16 connections: %d turns of %.2f s; 1 connection: requests alternate between the "
      "servers)\n",
      rounds * seconds, rounds, seconds);
  std::printf("throughput in MiB/s; in brackets the server's CPU seconds per GiB served\n");
  std::printf("%-24s %5s %18s %18s %18s %7s\n", "workload", "conns", "this server", "copy loop",
              "nginx", "ratio");
  int status = 0;
  for (const auto& r : rows) {
    Figures a, c, n;
    if (r.connections == 1) {
      std::vector<Endpoint> eps{mine, mine_copy};
      std::vector<pid_t> pids{ours.pid(), ours_copy.pid()};
      if (nginx.running()) {
        eps.push_back(theirs);
        pids.push_back(nginx.pid());
      }
      // The order of `eps` fixes the indexes read back below: 0 with sendfile, 1 the copy loop, 2
      // nginx if it runs.
      std::vector<Figures> figures(eps.size());
      // The same time per server as in the rows with turns: 0.25 seconds x 16 rounds = 4 seconds.
      measure_alternating(eps, pids, r.w, seconds * rounds, figures);
      a = figures[0];
      c = figures[1];
      if (nginx.running()) n = figures[2];
    } else {
      for (int round = 0; round < rounds; ++round) {
        measure(mine, ours.pid(), r.w, r.connections, seconds, a);
        measure(mine_copy, ours_copy.pid(), r.w, r.connections, seconds, c);
        if (nginx.running()) measure(theirs, nginx.pid(), r.w, r.connections, seconds, n);
      }
    }
    // A failure of nginx shows in its cell but leaves the exit status alone.
    if (a.failed || c.failed) status = 1;
    auto cell = [](const Figures& f) {
      if (f.failed) return std::string("failed");
      char buf[64];
      std::snprintf(buf, sizeof buf, "%7.0f (%5.2f)", f.mib_per_s(), f.cpu_per_gib());
      return std::string(buf);
    };
    std::string ratio = "-";
    // The ratio needs a usable nginx figure, otherwise the dash stays: 3600 against 4000 MiB/s
    // prints 0.90.
    if (nginx.running() && !n.failed && n.mib_per_s() > 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%.2f", a.mib_per_s() / n.mib_per_s());
      ratio = buf;
    }
    std::printf("%-24s %5d %18s %18s %18s %7s\n", r.name, r.connections, cell(a).c_str(),
                cell(c).c_str(), nginx.running() ? cell(n).c_str() : "-", ratio.c_str());
    std::fflush(stdout);
  }
  std::printf("ratio = this server / nginx (aim: (a) >= 0.80, (b) >= 0.90)\n");
  std::printf("load average before %s, after %s (other programs on the machine add noise)\n",
              load_before.c_str(), load_average().c_str());
  std::printf(
      "copy loop = this server with pread/send through its 256 KiB buffer instead of sendfile\n");
  fs::remove_all(dir);
  return status;
}
