// The host's lifetime: detached threads (fallback timer, placement flusher, media server) may
// still use it while the process runs its exit handlers.
#include "app/host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace orvena::app {
namespace {

bool g_server_destroyed = false;

class WatchedServer final : public media::MediaServer {
 public:
  ~WatchedServer() override { g_server_destroyed = true; }
  std::optional<std::string> register_media(const std::string&) override { return std::nullopt; }
  int port() const override { return 0; }
  const std::string& token() const override { return token_; }

 private:
  std::string token_;
};

TEST(Host, OutlivesTheExitHandlers) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Registered before the host exists, so it runs after anything destroyed at exit.
    std::atexit([] { ::_exit(g_server_destroyed || !host().media ? 3 : 0); });
    host().media = std::make_unique<WatchedServer>();
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the host was destroyed at exit";
}

}  // namespace
}  // namespace orvena::app
