// The shell's engine-independent rules: local-file addresses on real files, the crash limit,
// and what is left of the engine's context menu.
#include "shell/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/crash_guard.h"
#include "shell/engine_limits.h"
#include "shell/file_scheme.h"

namespace fs = std::filesystem;

namespace orvena::shell {
namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "orvena-shell-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

std::string address_of(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = std::string(kFileScheme) + "://localhost" + (uri + std::strlen("file://"));
  g_free(uri);
  return out;
}

std::string read_all(int fd) {
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(FileAddress, ServesRegularFilesOnly) {
  TempFolder tmp;
  std::ofstream(tmp / "thumb 1.jpg") << "jpeg bytes";
  fs::create_directory(tmp / "folder");
  ASSERT_EQ(::mkfifo((tmp / "pipe.jpg").c_str(), 0600), 0);

  FileAnswer ok = open_file_address(address_of(tmp / "thumb 1.jpg"));
  ASSERT_GE(ok.fd, 0) << ok.error;
  EXPECT_EQ(ok.size, 10);
  EXPECT_EQ(ok.mime_type, "image/jpeg");
  EXPECT_EQ(read_all(ok.fd), "jpeg bytes");
  ::close(ok.fd);

  // The page addresses a Latin-1 name by its path form (0xE9 as U+10FFE9, percent-encoded).
  std::ofstream(tmp / "caf\xE9.jpg") << "latin-1";
  FileAnswer latin1 = open_file_address(address_of(tmp / "caf\xF4\x8F\xBF\xA9.jpg"));
  ASSERT_GE(latin1.fd, 0) << latin1.error;
  EXPECT_EQ(read_all(latin1.fd), "latin-1");
  ::close(latin1.fd);

  // A FIFO without a writer would block a plain open for ever; here it is refused at once.
  const std::string refused[] = {
      address_of(tmp / "pipe.jpg"),
      address_of(tmp / "folder"),
      address_of(tmp / "missing.jpg"),
      address_of("/dev/zero"),
      "orvena-file:",  // shorter than the scheme's prefix
      "",
      "orvena-file://",
      "orvena-file://localhost",
      "orvena://app/index.html",
      "orvena-file://localhost/a%00b.jpg",
  };
  for (const auto& uri : refused) {
    FileAnswer a = open_file_address(uri);
    EXPECT_LT(a.fd, 0) << uri;
    EXPECT_FALSE(a.error.empty()) << uri;
    if (a.fd >= 0) ::close(a.fd);
  }
}

TEST(CrashGuard, ThirdCrashWithinAMinuteStopsTheReloads) {
  using namespace std::chrono_literals;
  const auto t0 = CrashGuard::Clock::time_point{} + 1h;
  struct Case {
    std::vector<std::chrono::seconds> crashes;
    bool last_reloads;
  };
  const Case cases[] = {
      {{0s}, true},
      {{0s, 10s}, true},
      {{0s, 10s, 20s}, false},
      {{0s, 30s, 59s}, false},
      {{0s, 30s, 60s}, true},  // the first has aged out of the minute
      {{0s, 61s, 122s}, true},
      {{0s, 61s, 62s, 63s}, false},
  };
  for (const auto& c : cases) {
    CrashGuard guard;
    bool reload = true;
    for (auto at : c.crashes) reload = guard.reload_after_crash(t0 + at);
    EXPECT_EQ(reload, c.last_reloads)
        << c.crashes.size() << " crashes, last at " << c.crashes.back().count();
  }
}

// The engine's menu as it offers it on a page with a video and a link, before the page has
// taken the right button.
TEST(ContextMenu, NavigationAndDownloadEntriesAreRemoved) {
  const WebKitContextMenuAction offered[] = {
      WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
      WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
      WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,  // separator
      WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY,
      WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE,
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
      WEBKIT_CONTEXT_MENU_ACTION_STOP,
      WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
  };
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto a : offered) {
    webkit_context_menu_append(menu, a == WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                                         ? webkit_context_menu_item_new_separator()
                                         : webkit_context_menu_item_new_from_stock_action(a));
  }
  EXPECT_TRUE(gtk::strip_context_menu(menu));
  std::vector<WebKitContextMenuAction> left;
  for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    left.push_back(webkit_context_menu_item_is_separator(item)
                       ? WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION
                       : webkit_context_menu_item_get_stock_action(item));
  }
  EXPECT_EQ(left, (std::vector<WebKitContextMenuAction>{
                      WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE,
                      WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION,
                      WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD}));
  g_object_unref(menu);

  // A menu of nothing but navigation is not shown at all.
  WebKitContextMenu* nav = webkit_context_menu_new();
  webkit_context_menu_append(
      nav, webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_RELOAD));
  webkit_context_menu_append(nav, webkit_context_menu_item_new_separator());
  webkit_context_menu_append(
      nav, webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK));
  EXPECT_FALSE(gtk::strip_context_menu(nav));
  g_object_unref(nav);
}

TEST(EngineLimits, DownloadsAreRefused) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "the engine needs a display";
  TempFolder tmp;
  std::ofstream(tmp / "clip.mp4") << std::string(4096, 'v');
  const std::string target = tmp / "saved.mp4";
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  gtk::refuse_downloads(context);

  char* source = g_filename_to_uri((tmp / "clip.mp4").c_str(), nullptr, nullptr);
  WebKitDownload* download = webkit_web_context_download_uri(context, source);
  g_free(source);
  char* dest = g_filename_to_uri(target.c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, dest);
  g_free(dest);
  struct Outcome {
    bool finished = false;
    bool cancelled = false;
  } outcome;
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* e, Outcome* o) {
                     o->cancelled = g_error_matches(e, WEBKIT_DOWNLOAD_ERROR,
                                                    WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
                   }),
                   &outcome);
  g_signal_connect(download, "finished",
                   G_CALLBACK(+[](WebKitDownload*, Outcome* o) { o->finished = true; }), &outcome);
  const gint64 deadline = g_get_monotonic_time() + 30 * G_TIME_SPAN_SECOND;
  while (!outcome.finished && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  EXPECT_TRUE(outcome.finished);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(fs::exists(target));
  g_object_unref(download);
  g_object_unref(context);
}

}  // namespace
}  // namespace orvena::shell

namespace orvena::shell {
namespace {

// Work from the workers reaches the window's thread only, also while no main loop runs (at exit,
// when GLib would otherwise run a dispatched function on the calling worker); and the exit
// waits for writes still running instead of cutting them off.
TEST(Workers, AnswersRunOnTheWindowsThreadAndTheExitWaitsForWrites) {
  const std::thread::id window_thread = std::this_thread::get_id();
  std::atomic<int> dispatched_on_worker{0}, dispatched{0};
  std::atomic<bool> written{false};
  for (int i = 0; i < 8; ++i) {
    run_task([&] {
      dispatch([&] {
        if (std::this_thread::get_id() != window_thread) ++dispatched_on_worker;
        ++dispatched;
      });
    });
  }
  run_in_order([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    written = true;
  });
  EXPECT_TRUE(wait_for_workers(std::chrono::seconds(5)));
  EXPECT_TRUE(written.load());
  EXPECT_EQ(dispatched.load(), 0) << "nothing runs while the window's thread runs no loop";
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(dispatched.load(), 8);
  EXPECT_EQ(dispatched_on_worker.load(), 0);

  // A write that outlasts the limit is reported, not waited for without end.
  run_task([] { std::this_thread::sleep_for(std::chrono::milliseconds(800)); });
  EXPECT_FALSE(wait_for_workers(std::chrono::milliseconds(100)));
  EXPECT_TRUE(wait_for_workers(std::chrono::seconds(5)));
}

// Calls given to the ordered worker land in the order given, even when the earlier ones are
// slower: an older document never replaces a newer one.
TEST(Workers, OrderedTasksRunInTheOrderGiven) {
  std::mutex mutex;
  std::vector<int> order;
  for (int i = 0; i < 6; ++i) {
    run_in_order([&, i] {
      std::this_thread::sleep_for(std::chrono::milliseconds(i % 2 ? 0 : 40));
      std::lock_guard lock(mutex);
      order.push_back(i);
    });
  }
  ASSERT_TRUE(wait_for_workers(std::chrono::seconds(5)));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace orvena::shell
