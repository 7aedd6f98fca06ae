// Linux implementation of the platform's helper processes.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/platform.h"

// Runs a helper program over a socket pair and exchanges bytes with it under deadlines. start
// spawns the program on one end and hands the other end, with the process id, to the ChildProcess
// it returns. write_all and read_exact then alternate between wait_ready and a non-blocking
// transfer until the whole size is through. stop ends the helper and leaves the object as if none
// had been started.
extern char** environ;

namespace orvena::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline` for poll(2), never negative.
int poll_ms(Clock::time_point deadline) {
  // The cast drops fractions: with 0.7 ms left the result is 0, and poll checks once without
  // waiting.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > INT_MAX ? INT_MAX : static_cast<int>(left.count());
}

// Waits until `fd` is ready for `events`; false when the deadline passes first.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  // The timeout is recomputed on each pass, so interrupting signals cannot extend the wait. Even
  // after the deadline one poll is made, so a channel that is already ready still counts.
  for (;;) {
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, poll_ms(deadline));
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return true;  // let the read or write report it
  }
}

}  // namespace

std::string executable_folder() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  // readlink cuts a long path silently, so a completely filled buffer is treated as a failure.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  std::string path(buf, static_cast<size_t>(n));
  auto slash = path.rfind('/');
  // "/opt/app/tool" gives "/opt/app"; for "/tool" the slash is at 0 and one character is kept,
  // giving "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

Result<ChildProcess> ChildProcess::start(const std::string& program,
                                         const std::vector<std::string>& args) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    return make_error(std::strerror(errno));
  }
  // theirs closes when start returns, leaving that end to the helper; otherwise read_exact would
  // never see end of stream after the helper dies.
  Descriptor ours(pair[0]), theirs(pair[1]);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // dup2 clears close-on-exec on the copies, so the helper keeps exactly its standard input
  // and output (and the error stream it shares with us).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), 1);
  // A helper must not inherit a blocked or ignored signal mask of the calling thread.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without these flags posix_spawn ignores the mask and the default set above.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return make_error(program + ": " + std::strerror(err));

  ChildProcess child;
  child.pid_ = pid;
  child.channel_ = std::move(ours);
  return child;
}

ChildProcess::Io ChildProcess::write_all(std::string_view bytes, Clock::time_point deadline) {
  // running() stays true after a helper exits by itself; that shows up as EPIPE or ECONNRESET
  // below.
  if (!running()) return Io::Closed;
  size_t done = 0;
  while (done < bytes.size()) {
    // On TimedOut, part of the bytes may already have been sent.
    if (!wait_ready(channel_.get(), POLLOUT, deadline)) return Io::TimedOut;
    ssize_t n = ::send(channel_.get(), bytes.data() + done, bytes.size() - done,
                       MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno == EPIPE || errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
    done += static_cast<size_t>(n);
  }
  return Io::Done;
}

ChildProcess::Io ChildProcess::read_exact(void* out, size_t size, Clock::time_point deadline) {
  if (!running()) return Io::Closed;
  auto* bytes = static_cast<char*>(out);
  size_t done = 0;
  while (done < size) {
    if (!wait_ready(channel_.get(), POLLIN, deadline)) return Io::TimedOut;
    ssize_t n = ::recv(channel_.get(), bytes + done, size - done, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno == ECONNRESET ? Io::Closed : Io::Failed;
    }
    // If 5 of 8 bytes came before the end, the result is Closed and those 5 are in the buffer.
    if (n == 0) return Io::Closed;
    done += static_cast<size_t>(n);
  }
  return Io::Done;
}

void ChildProcess::stop() {
  channel_.reset();
  // kill with -1 would signal every process the user may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace orvena::platform
