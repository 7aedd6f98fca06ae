// The loopback media server: one accept thread, one detached thread per admitted connection, the
// request parser of http_head.h, the range rules of byte_range.h and the fixed heads of
// http_response.h.
#include "media/media_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>

#include "common/text.h"
#include "common/trace.h"
#include "media/byte_range.h"
#include "media/http_head.h"
#include "media/http_response.h"
#include "media/server_options.h"
#include "platform/media_types.h"
#include "platform/platform.h"

namespace orvena::media {

namespace {

constexpr size_t kConnectionStack = 524288;  // 512 KiB; buffers live on the heap
constexpr size_t kCopyChunk = 262144;        // 256 KiB per read and per send
// sendfile moves pages without the copy buffer; bigger calls than the copy loop's cut the
// syscalls on long ranges, and the bound keeps a shrinking file noticed within 2 MiB.
constexpr size_t kSendfileChunk = 2097152;

// A registered file as it was when registered: a file replaced or rewritten on disk since then
// (a download finishing, a re-encode written over it) is another file, and its bytes must not
// be spliced into a stream the engine has begun.
struct Registered {
  std::string path;
  platform::FileInfo identity;
};

bool same_file(const platform::FileInfo& a, const platform::FileInfo& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.modified == b.modified && a.modified_ns == b.modified_ns;
}

// Media id to the file as registered. Only grows during a run.
struct Registry {
  std::shared_mutex mutex;
  std::unordered_map<std::string, Registered> files;
};

// A connection's place among those open at once.
struct Place {
  int sock = -1;
  // Whether it takes a place: from admission until it leaves or is pushed out (it then no longer
  // counts while it winds down).
  bool counted = false;
};

// The connections open at once. Those that have not yet shown the token ("unproven") are
// listed oldest first so that a flood of them pushes out its own oldest, never a proven one.
// A connection leaves, under the lock, before its socket is closed, so a shutdown through the
// list never reaches a descriptor number that has been reused.
class Admission {
 public:
  explicit Admission(const ServerOptions& o)
      : max_connections_(o.max_connections), max_unproven_(o.max_unproven) {}

  // Accept thread. False when the connection must be refused.
  bool admit(Place& place) {
    std::lock_guard lock(mutex_);
    while (!unproven_.empty() &&
           (open_ >= max_connections_ || static_cast<int>(unproven_.size()) >= max_unproven_)) {
      push_out_oldest();
    }
    if (open_ >= max_connections_) return false;
    ++open_;
    place.counted = true;
    unproven_.push_back(&place);
    return true;
  }
  // Connection thread, once a request carried the token.
  void proven(Place& place) {
    std::lock_guard lock(mutex_);
    forget(place);
  }
  // Connection thread, just before it closes its socket.
  void leave(Place& place) {
    std::lock_guard lock(mutex_);
    forget(place);
    if (place.counted) --open_;
    place.counted = false;
  }

 private:
  void forget(Place& place) {
    auto it = std::find(unproven_.begin(), unproven_.end(), &place);
    if (it != unproven_.end()) unproven_.erase(it);
  }
  // Wakes the oldest unproven connection's thread, which then ends.
  void push_out_oldest() {
    Place* oldest = unproven_.front();
    unproven_.pop_front();
    ::shutdown(oldest->sock, SHUT_RDWR);
    oldest->counted = false;
    --open_;
  }

  std::mutex mutex_;
  const int max_connections_;
  const int max_unproven_;
  int open_ = 0;
  std::deque<Place*> unproven_;
};

using platform::Descriptor;

// Answers numbered in the order they leave, for the start-up trace only.
std::atomic<int> traced_answers{0};

void trace_answer(int number, const char* what) {
  std::string name = "media answer " + std::to_string(number) + what;
  trace::mark(name.c_str());
}

class SocketSource final : public ByteSource {
 public:
  SocketSource(int fd, int receive_timeout_ms) : fd_(fd), receive_timeout_ms_(receive_timeout_ms) {}
  long read(char* buf, size_t cap) override {
    for (;;) {
      if (deadline_ && !wait_readable()) return -1;
      ssize_t n = ::recv(fd_, buf, cap, 0);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }
  // Reads after `when` fail, however the bytes trickle in; nullopt: only the receive time-out.
  void set_deadline(std::optional<std::chrono::steady_clock::time_point> when) { deadline_ = when; }

 private:
  // Until the deadline, and no longer than the receive time-out a silent client gets anyway.
  bool wait_readable() {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          *deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      int r = ::poll(&p, 1, static_cast<int>(std::min<long>(left.count(), receive_timeout_ms_)));
      if (r < 0 && errno == EINTR) continue;
      return r > 0;
    }
  }

  int fd_;
  int receive_timeout_ms_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

bool send_all(int fd, const char* p, size_t n, int flags = 0) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL | flags);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;  // includes EAGAIN: the send time-out expired
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::optional<std::string> make_token() {
  // A predictable token would expose every registered file.
  unsigned char bytes[16];
  if (!platform::random_bytes(bytes, sizeof bytes)) return std::nullopt;
  char hex[33];
  for (size_t i = 0; i < sizeof bytes; ++i) std::snprintf(hex + 2 * i, 3, "%02x", bytes[i]);
  return std::string(hex, 32);
}

enum class After { KeepOpen, Close };

// One client connection, owned by its "media-conn" thread.
class Connection {
 public:
  Connection(int sock, std::string token, std::shared_ptr<Registry> registry,
             std::shared_ptr<Admission> admission, ServerOptions options)
      : sock_(sock),
        token_(std::move(token)),
        registry_(std::move(registry)),
        admission_(std::move(admission)),
        options_(options),
        source_(sock, options.receive_timeout_ms),
        reader_(source_),
        use_sendfile_(options.use_sendfile) {
    place_.sock = sock;
  }

  ~Connection() { admission_->leave(place_); }

  // Accept thread, before the connection's thread starts.
  bool admitted() { return admission_->admit(place_); }

  void run() {
    if (!configure_socket()) return;
    source_.set_deadline(std::chrono::steady_clock::now() +
                         std::chrono::milliseconds(options_.unproven_head_ms));
    while (auto req = read_request_head(reader_)) {
      if (serve(*req) == After::Close) return;
    }
  }

 private:
  bool configure_socket() {
    int on = 1;
    timeval rcv{options_.receive_timeout_ms / 1000, (options_.receive_timeout_ms % 1000) * 1000};
    timeval snd{options_.send_timeout_ms / 1000, (options_.send_timeout_ms % 1000) * 1000};
    return ::setsockopt(sock_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
           ::setsockopt(sock_.get(), SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv) == 0 &&
           ::setsockopt(sock_.get(), SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd) == 0;
  }

  After answer_empty(int code, bool keep_alive, uint64_t size = 0) {
    std::string head = empty_head(code, size);
    if (!send_all(sock_.get(), head.data(), head.size())) return After::Close;
    return keep_alive ? After::KeepOpen : After::Close;
  }

  After serve(const Request& req) {
    if (req.method == "OPTIONS") return answer_empty(204, req.keep_alive);
    if (req.method != "GET" && req.method != "HEAD") return answer_empty(405, false);

    // Target: /token/id[/anything][?query]. Nothing is percent-decoded.
    std::string_view t = req.target;
    t = t.substr(0, t.find('?'));
    while (!t.empty() && t.front() == '/') t.remove_prefix(1);
    size_t slash = t.find('/');
    std::string_view token = t.substr(0, slash);
    std::string_view id;
    if (slash != std::string_view::npos) {
      id = t.substr(slash + 1);
      id = id.substr(0, id.find('/'));
    }
    if (token != token_) return answer_empty(403, false);
    if (!proven_) {
      proven_ = true;
      source_.set_deadline(std::nullopt);
      admission_->proven(place_);
    }

    std::optional<Registered> registered;
    {
      // Held for the copy only, never across file or socket I/O.
      std::shared_lock lock(registry_->mutex);
      auto it = registry_->files.find(std::string(id));
      if (it != registry_->files.end()) registered = it->second;
    }
    if (!registered) return answer_empty(404, req.keep_alive);
    const std::string* path = &registered->path;

    // Only the file that was registered is served: a folder, pipe or device put in its place,
    // or another file under its name, is "not found" until the page registers it again.
    auto file = platform::open_regular_file(*path);
    if (!file || !same_file(file->info, registered->identity)) {
      return answer_empty(404, req.keep_alive);
    }
    const uint64_t size = file->size;

    std::string_view type =
        platform::engine_media_type(media_extension(*path), content_type_for(*path));
    std::string head;
    uint64_t start = 0, length = size;
    if (req.range) {
      ByteRange r = evaluate_range(*req.range, size);
      if (!r.satisfiable) return answer_empty(416, req.keep_alive, size);
      start = r.start;
      length = r.end - r.start + 1;
      head = content_head(true, type, req.keep_alive, r.start, r.end, size);
    } else {
      head = content_head(false, type, req.keep_alive, 0, 0, size);
    }

    bool body = req.method == "GET" && length > 0;
    // The start-up trace shows when each answer's head left and when its last byte was written,
    // to place the engine's requests between the page's "source set" and "metadata".
    const int traced = trace::on() ? ++traced_answers : 0;
    if (traced) trace_answer(traced, "");
    // MSG_MORE lets the head leave in the body's first segment instead of a packet of its own.
    if (!send_all(sock_.get(), head.data(), head.size(), body ? MSG_MORE : 0)) return After::Close;
    if (body && !send_body(file->fd, start, length)) {
      if (traced) trace_answer(traced, " cut short");
      return After::Close;
    }
    if (traced) trace_answer(traced, " sent");
    return req.keep_alive ? After::KeepOpen : After::Close;
  }

  // Sends [start, start + length) of the file. False cuts the response short: the client sees
  // the connection end before Content-Length bytes, never bytes that are not the file's.
  bool send_body(const platform::Descriptor& file, uint64_t start, uint64_t length) {
    off_t offset = static_cast<off_t>(start);
    uint64_t remaining = length;
    while (remaining > 0) {
      if (use_sendfile_) {
        size_t part = remaining < kSendfileChunk ? static_cast<size_t>(remaining) : kSendfileChunk;
        auto sent = platform::send_file_part(sock_, file, static_cast<uint64_t>(offset), part);
        if (!sent) return false;
        if (sent->unsupported) {
          // Some file systems cannot splice; they get the copy loop below.
          if (remaining != length) return false;
          use_sendfile_ = false;
          continue;
        }
        if (sent->bytes == 0) return false;  // the file shrank under us
        offset += static_cast<off_t>(sent->bytes);
        remaining -= sent->bytes;
        continue;
      }
      // One buffer per connection, made on first use and reused for every later body.
      if (!copy_buffer_) copy_buffer_.reset(new char[kCopyChunk]);
      size_t want = remaining < kCopyChunk ? static_cast<size_t>(remaining) : kCopyChunk;
      auto n = platform::read_at(file, copy_buffer_.get(), want, static_cast<uint64_t>(offset));
      if (!n || *n == 0) return false;
      if (!send_all(sock_.get(), copy_buffer_.get(), *n)) return false;
      offset += static_cast<off_t>(*n);
      remaining -= *n;
    }
    return true;
  }

  Descriptor sock_;
  const std::string token_;
  const std::shared_ptr<Registry> registry_;
  const std::shared_ptr<Admission> admission_;
  const ServerOptions options_;
  Place place_;
  bool proven_ = false;
  SocketSource source_;
  LineReader reader_;
  std::unique_ptr<char[]> copy_buffer_;
  bool use_sendfile_;
};

void* connection_main(void* arg) {
  std::unique_ptr<Connection> conn(static_cast<Connection*>(arg));
  ::pthread_setname_np(::pthread_self(), "media-conn");
  conn->run();
  return nullptr;
}

class Server final : public MediaServer {
 public:
  Server(int listener, int port, std::string token, ServerOptions options)
      : listener_(listener),
        port_(port),
        token_(std::move(token)),
        registry_(std::make_shared<Registry>()),
        admission_(std::make_shared<Admission>(options)),
        options_(options) {}

  // Stops accepting (connections already open run to their end). The program keeps its
  // server for the whole run; tests start and drop several.
  ~Server() override {
    stopping_.store(true);
    if (!accepting_) return;
    ::shutdown(listener_.get(), SHUT_RDWR);  // wakes accept() with EINVAL
    ::pthread_join(accept_thread_, nullptr);
  }

  bool start_accepting() {
    accepting_ = ::pthread_create(&accept_thread_, nullptr, &Server::accept_main, this) == 0;
    return accepting_;
  }

  std::optional<std::string> register_media(const std::string& path) override {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    auto info = platform::file_info(path);
    if (!info || !*info || (*info)->kind != platform::FileKind::Regular) return std::nullopt;
    std::string id = text::fnv1a_text_id(text::path_key(path));
    {
      std::unique_lock lock(registry_->mutex);
      registry_->files[id] = Registered{path, **info};
    }
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + token_ + "/" + id;
  }

  int port() const override { return port_; }
  const std::string& token() const override { return token_; }

 private:
  static void* accept_main(void* self) {
    static_cast<Server*>(self)->accept_loop();
    return nullptr;
  }

  void accept_loop() {
    ::pthread_setname_np(::pthread_self(), "media-accept");
    // A peer that goes away mid-body must end its connection, not the process; connection
    // threads inherit this mask (sendfile has no MSG_NOSIGNAL).
    sigset_t pipe_set;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_set, nullptr);

    pthread_attr_t attr;
    ::pthread_attr_init(&attr);
    ::pthread_attr_setstacksize(&attr, kConnectionStack);
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    for (;;) {
      int sock = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
      if (stopping_.load()) {
        if (sock >= 0) ::close(sock);
        break;
      }
      if (sock < 0) {
        // Out of descriptors or memory: wait a moment rather than spin on the same error.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          ::poll(nullptr, 0, 50);
        }
        continue;
      }
      auto* conn = new Connection(sock, token_, registry_, admission_, options_);
      if (!conn->admitted()) {
        delete conn;  // closes the socket
        continue;
      }
      pthread_t thread;
      if (::pthread_create(&thread, &attr, &connection_main, conn) != 0) delete conn;
    }
    ::pthread_attr_destroy(&attr);
  }

  Descriptor listener_;
  const int port_;
  const std::string token_;
  const std::shared_ptr<Registry> registry_;
  const std::shared_ptr<Admission> admission_;
  const ServerOptions options_;
  std::atomic<bool> stopping_{false};
  pthread_t accept_thread_{};
  bool accepting_ = false;
};

}  // namespace

std::unique_ptr<MediaServer> start_media_server(const ServerOptions& options) {
  Descriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return nullptr;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = 0;  // the system picks a free port
  if (::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr) != 1) return nullptr;
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return nullptr;
  if (::listen(listener.get(), 128) != 0) return nullptr;
  socklen_t len = sizeof addr;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) return nullptr;
  auto token = make_token();
  if (!token) return nullptr;

  auto server = std::make_unique<Server>(listener.release(), ntohs(addr.sin_port),
                                         std::move(*token), options);
  if (!server->start_accepting()) return nullptr;
  return server;
}

std::unique_ptr<MediaServer> MediaServer::start() { return start_media_server(ServerOptions{}); }

}  // namespace orvena::media
