// reveal_in_explorer and open_with_default against a private session bus, a stand-in file
// manager on it, and a stand-in desktop application (this same binary, started with --record,
// writes the arguments it was given to a file).
//
// GLib caches the session bus, the XDG folders and the desktop entries for the life of the
// process, so the environment is set up once in main(), before any GLib call.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "files/files.h"
#include "platform/platform.h"
#include "test_support.h"

extern char** environ;

namespace orvena::files {
namespace {

std::string g_root;         // the private home of this run
std::string g_bus_address;  // empty when no dbus-daemon could be started
std::string g_record_file;  // where --record writes

// GLib makes URIs only from absolute paths; a relative one gives null and so an empty string here.
std::string uri_of(const std::string& abs) {
  char* uri = g_filename_to_uri(abs.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

// GIO hands a local file to the application as a URI or, when it can, as a plain path.
std::string as_path(const std::string& arg) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (arg.rfind("file://", 0) != 0) return arg;
  char* path = g_filename_from_uri(arg.c_str(), nullptr, nullptr);
  std::string out = path ? path : "";
  g_free(path);
  return out;
}

std::string cwd() {
  char buf[4096];
  return ::getcwd(buf, sizeof buf) ? buf : "";
}

// The arguments the stand-in application received, waiting up to 10 s for it to run.
std::optional<std::vector<std::string>> recorded_arguments() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (test::exists(g_record_file)) {
      // The file is removed once read, so the next call waits for a recording of its own instead
      // of seeing this one.
      std::string raw = test::read_file(g_record_file);
      ::unlink(g_record_file.c_str());
      std::vector<std::string> args;
      size_t start = 0;
      // Each argument ends in a NUL, so "a\0b\0" gives "a" and "b", and an empty argument still
      // counts as one.
      for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\0') {
          args.push_back(raw.substr(start, i - start));
          start = i + 1;
        }
      }
      return args;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// org.freedesktop.FileManager1 on its own connection and main loop, recording ShowItems calls.
class StandInFileManager {
 public:
  // Returns once the name is owned or the attempt has failed, so a test cannot send a call before
  // the outcome is known. It does not say which; ask owned().
  void start() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return state_ != State::Starting; });
  }
  void stop() {
    if (!thread_.joinable()) return;
    g_main_loop_quit(loop_);
    thread_.join();
  }
  bool owned() {
    std::lock_guard lock(mu_);
    return state_ == State::Owned;
  }
  std::vector<std::vector<std::string>> calls() {
    std::lock_guard lock(mu_);
    return calls_;
  }
  ~StandInFileManager() { stop(); }

 private:
  enum class State { Starting, Owned, Failed };

  // Everything on the bus side lives on this thread, so calls are answered even while the test
  // thread is blocked waiting for a reply.
  void run() {
    GMainContext* ctx = g_main_context_new();
    // Must come before the registrations below: GDBus delivers their callbacks to the context that
    // is the thread default at that moment, and this thread's loop runs only this one.
    g_main_context_push_thread_default(ctx);
    loop_ = g_main_loop_new(ctx, false);
    GError* error = nullptr;
    // A connection of its own, apart from the shared session connection GLib caches for the
    // process. The message bus flag makes it introduce itself to the bus, without which it could
    // not own a name.
    GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
        g_bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    guint reg = 0, own = 0;
    if (conn) {
      // GDBus checks incoming arguments against this description, so on_call can unpack them
      // without testing their types.
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.FileManager1'>"
          "<method name='ShowItems'><arg type='as' name='URIs' direction='in'/>"
          "<arg type='s' name='StartupId' direction='in'/></method>"
          "</interface></node>",
          nullptr);
      static const GDBusInterfaceVTable vtable = {
          &StandInFileManager::on_call, nullptr, nullptr, {}};
      reg = g_dbus_connection_register_object(conn, "/org/freedesktop/FileManager1",
                                              info->interfaces[0], &vtable, this, nullptr, nullptr);
      // The registration holds its own reference to the interface description.
      g_dbus_node_info_unref(info);
      // Only starts the request. The answer comes through on_acquired or on_lost once the loop
      // below runs, and that is what releases start().
      own = g_bus_own_name_on_connection(
          conn, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
          &StandInFileManager::on_acquired, &StandInFileManager::on_lost, this, nullptr);
      // Blocks until stop() quits the loop; the lines after it undo the set-up in reverse.
      g_main_loop_run(loop_);
      g_bus_unown_name(own);
      g_dbus_connection_unregister_object(conn, reg);
      g_dbus_connection_flush_sync(conn, nullptr, nullptr);
      g_object_unref(conn);
    } else {
      g_error_free(error);
      // Without this start() would wait forever when the connection fails.
      set_state(State::Failed);
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(ctx);
    g_main_context_unref(ctx);
    {
      std::lock_guard lock(mu_);
      state_ = State::Failed;
    }
  }
  // The state changes under the mutex that start() holds while testing it, so the wake-up cannot
  // fall between its test and its wait.
  void set_state(State s) {
    {
      std::lock_guard lock(mu_);
      state_ = s;
    }
    cv_.notify_all();
  }
  static void on_acquired(GDBusConnection*, const char*, gpointer self) {
    static_cast<StandInFileManager*>(self)->set_state(State::Owned);
  }
  static void on_lost(GDBusConnection*, const char*, gpointer self) {
    static_cast<StandInFileManager*>(self)->set_state(State::Failed);
  }
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer self_ptr) {
    auto* self = static_cast<StandInFileManager*>(self_ptr);
    std::vector<std::string> uris;
    if (std::string(method) == "ShowItems") {
      GVariantIter* iter = nullptr;
      const char* startup = nullptr;
      // The "as" part allocates an iterator, freed below, while "&s" only borrows from the
      // parameters.
      g_variant_get(params, "(as&s)", &iter, &startup);
      const char* uri = nullptr;
      while (g_variant_iter_loop(iter, "&s", &uri)) uris.emplace_back(uri);
      g_variant_iter_free(iter);
    }
    {
      std::lock_guard lock(self->mu_);
      // Recorded before the reply is sent, so whoever has received the reply already finds the
      // call in calls().
      self->calls_.push_back(std::move(uris));
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  std::thread thread_;
  // Created by the thread and used by stop(); the wait in start() ensures it is set by then.
  GMainLoop* loop_ = nullptr;
  // Guards state_ and calls_, which the test thread and the loop thread share.
  std::mutex mu_;
  std::condition_variable cv_;
  State state_ = State::Starting;
  std::vector<std::vector<std::string>> calls_;
};

// Paths that a command line or a shell would split, unquote or take for an option.
std::vector<std::string> awkward_paths() {
  // If a shell ever saw the fourth path, a file "pwned" would appear, which the tests look for.
  // The fifth is relative, so it could be read as an option and must also be resolved against the
  // working directory. The last has non-ASCII characters, which a URI has to percent-encode.
  return {g_root + "/My Videos/holiday clip.mp4",
          g_root + "/q\"uo'te\\d.mp4",
          g_root + "/new\nline.mp4",
          g_root + "/$(touch pwned) `id` ;&|.mp4",
          "-leading-dash.mp4",
          g_root + "/caf\xC3\xA9 \xE2\x80\x94 x.mkv"};
}

// Needs a non-empty path, since it looks at the first character.
std::string absolute(const std::string& p) { return p.front() == '/' ? p : cwd() + "/" + p; }

TEST(LaunchTest, RevealGoesToTheFileManagerAsOneUriPerPath) {
  if (g_bus_address.empty()) GTEST_SKIP() << "no dbus-daemon here";
  StandInFileManager fm;
  fm.start();
  ASSERT_TRUE(fm.owned());
  auto paths = awkward_paths();
  // The files themselves are not created; the test is about what reaches the file manager.
  for (const auto& p : paths) {
    auto r = reveal_in_explorer(p);
    EXPECT_TRUE(r.ok()) << p << ": " << (r.ok() ? "" : r.error().message);
  }
  auto calls = fm.calls();
  ASSERT_EQ(calls.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_EQ(calls[i].size(), 1u) << paths[i];
    EXPECT_EQ(calls[i][0], uri_of(absolute(paths[i])));
  }
  // The working directory and the root are both checked, as a command run by mistake could have
  // started in either.
  EXPECT_FALSE(test::exists(cwd() + "/pwned"));
  EXPECT_FALSE(test::exists(g_root + "/pwned"));
  fm.stop();
}

TEST(LaunchTest, RevealWithoutAFileManagerOpensTheFolder) {
  std::string folder = g_root + "/-odd folder \"x\"";
  test::make_dirs(folder);
  auto r = reveal_in_explorer(folder + "/clip.mp4");
  ASSERT_TRUE(r.ok()) << r.error().message;
  auto args = recorded_arguments();
  ASSERT_TRUE(args.has_value()) << "the default application was not started";
  ASSERT_EQ(args->size(), 1u);
  // The folder is expected, not the clip inside it.
  EXPECT_EQ(as_path((*args)[0]), folder);
}

TEST(LaunchTest, OpenWithDefaultPassesThePathAsOneArgument) {
  for (const auto& p : awkward_paths()) {
    // The added ".txt" makes the files plain text, a type the recorder is the default for.
    std::string file = absolute(p) + ".txt";
    test::make_dirs(std::filesystem::path(file).parent_path());
    test::write_file(file, "plain text\n");
    // Passed as given, possibly relative, while the expected value is absolute.
    auto r = open_with_default(p + ".txt");
    ASSERT_TRUE(r.ok()) << p << ": " << r.error().message;
    auto args = recorded_arguments();
    ASSERT_TRUE(args.has_value()) << p;
    ASSERT_EQ(args->size(), 1u) << p;
    EXPECT_EQ(as_path((*args)[0]), file);
    ::unlink(file.c_str());
  }
  EXPECT_FALSE(test::exists(g_root + "/pwned"));
}

TEST(LaunchTest, FailuresAreReported) {
  auto missing = open_with_default(g_root + "/no such file.txt");
  EXPECT_FALSE(missing.ok());
  // The explicit length of 8 keeps the NUL and the "b" after it; built from the literal alone, the
  // string would end at "/tmp/a".
  EXPECT_FALSE(reveal_in_explorer(std::string("/tmp/a\0b", 8)).ok());
}

// --- set-up ---------------------------------------------------------------------------------

pid_t g_bus_pid = -1;

void start_private_bus() {
  std::string conf = g_root + "/bus.conf";
  std::string socket = g_root + "/bus";
  test::make_dirs(g_root + "/services");  // nothing activatable: an absent name stays absent
  test::write_file(
      conf,
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig><type>session</type><listen>unix:path=" +
          socket + "</listen><servicedir>" + g_root +
          "/services</servicedir><policy context=\"default\"><allow send_destination=\"*\"/>"
          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  std::string conf_arg = "--config-file=" + conf;
  // With --nofork the spawned process is the daemon itself, so g_bus_pid is the one to stop at the
  // end.
  const char* argv[] = {"dbus-daemon", conf_arg.c_str(), "--nofork", "--nopidfile", nullptr};
  if (::posix_spawnp(&g_bus_pid, "dbus-daemon", nullptr, nullptr, const_cast<char**>(argv),
                     environ) != 0) {
    g_bus_pid = -1;
    return;
  }
  // The socket file shows that the daemon is listening; 250 rounds of 20 ms give it about 5 s.
  for (int i = 0; i < 250 && !test::exists(socket); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (test::exists(socket)) g_bus_address = "unix:path=" + socket;
}

// Registers this binary as an application and makes it the default for the types the tests open.
// The folders must match XDG_DATA_HOME and XDG_CONFIG_HOME as set in main().
void write_desktop_entry(const std::string& self) {
  test::make_dirs(g_root + "/data/applications");
  test::write_file(g_root + "/data/applications/orvena-test-recorder.desktop",
                   "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                   "Exec=\"" +
                       self +
                       "\" --record %u\n"
                       "MimeType=inode/directory;text/plain;video/mp4;application/octet-stream;\n");
  test::make_dirs(g_root + "/config");
  test::write_file(
      g_root + "/config/mimeapps.list",
      "[Default Applications]\ninode/directory=orvena-test-recorder.desktop\n"
      "text/plain=orvena-test-recorder.desktop\nvideo/mp4=orvena-test-recorder.desktop\n"
      "application/octet-stream=orvena-test-recorder.desktop\n");
}

}  // namespace
}  // namespace orvena::files

int main(int argc, char** argv) {
  using namespace orvena::files;
  // Handled before any set-up, so the recorder keeps the environment it inherited, including where
  // to write, and builds no second home or bus.
  if (argc >= 2 && std::string(argv[1]) == "--record") {
    // The stand-in application: arguments, each ended by a NUL, written in one piece.
    const char* out = std::getenv("ORVENA_TEST_RECORD");
    if (!out) return 2;
    std::string data;
    for (int i = 2; i < argc; ++i) data += std::string(argv[i]) + '\0';
    // recorded_arguments() reads the file as soon as it exists, so a partly written one would lose
    // arguments.
    return orvena::platform::replace_file_contents(out, data).ok() ? 0 : 1;
  }

  orvena::test::TempDir root;
  g_root = root.path();
  g_record_file = g_root + "/recorded";
  ::setenv("HOME", (g_root + "/home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_root + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_root + "/cache").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", "/usr/share", 1);
  ::setenv("XDG_CONFIG_DIRS", (g_root + "/etc-xdg").c_str(), 1);
  ::setenv("ORVENA_TEST_RECORD", g_record_file.c_str(), 1);
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  orvena::test::make_dirs(g_root + "/home");
  // Relative paths in the tests land in the private home.
  if (::chdir((g_root + "/home").c_str()) != 0) return 1;
  char self[4096];
  // The absolute path is needed because argv[0] may be relative and the working directory has just
  // changed. readlink adds no terminator, hence the spare byte.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  write_desktop_entry(self);
  start_private_bus();
  // Without a bus, GLib must not go looking for the user's real one.
  ::setenv("DBUS_SESSION_BUS_ADDRESS",
           g_bus_address.empty() ? "unix:path=/nonexistent" : g_bus_address.c_str(), 1);

  ::testing::InitGoogleTest(&argc, argv);
  // The result is held back so the daemon can be stopped and reaped first.
  int rc = RUN_ALL_TESTS();
  if (g_bus_pid > 0) {
    ::kill(g_bus_pid, SIGTERM);
    ::waitpid(g_bus_pid, nullptr, 0);
  }
  return rc;
}
