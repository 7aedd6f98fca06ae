/*
 * Joins the process-wide host to the shell. make_handlers fills in the command state and returns
 * closures that hold the host by reference; the setup closure later starts the media server, the
 * facts service, the fallback timer and the placement flusher. Page commands then pass through
 * commands::handle, which answers through the shell's reply, while window events go to the
 * tracker.
 */
#include "app/host.h"

#include "common/trace.h"
#include "launch/launch.h"

namespace orvena::app {

namespace {

void host_setup(Host& host, shell::Window* window) {
  trace::mark("host setup");
  host.media = media::MediaServer::start();  // absent when it cannot listen; not reported
  // A borrowed pointer, owned by host.media. It is null when the server did not start, and
  // register_media then answers null.
  host.commands.media = host.media.get();
  host.facts = std::make_unique<facts::FactsService>();
  host.commands.facts = host.facts.get();
  if (window) {
    window_state::restore_window_state(host.tracker, *window);
    window_state::apply_start_mode(*window);
  }
  // A page that never runs still gets its window shown.
  host.fallback.emplace(host.ready, kFallbackShowDelay, [] { shell::dispatch(show_main_window); });
  host.flusher.emplace(host.tracker);
}
}  // namespace

Host& host() {
  static Host* h = new Host();
  return *h;
}

void show_main_window() {
  shell::Window* w = shell::main_window();
  if (!w) return;
  trace::mark("window shown");
  w->show();
  w->unminimize();
  w->focus();
}

shell::Handlers make_handlers(Host& host) {
  host.commands.ready = &host.ready;
  host.commands.tracker = &host.tracker;
  host.commands.show_main_window = show_main_window;

  shell::Handlers h;
  h.setup = [&host](shell::Window* w) { host_setup(host, w); };
  h.window_event = [&host](shell::Window& w, shell::WindowEvent e) {
    // The last argument is true only for a close request, so the tracker can tell it from other
    // window events.
    window_state::record_window_state(host.tracker, w, e == shell::WindowEvent::CloseRequested);
  };
  h.command = [&host](const std::string& name, const shell::Json& args, shell::Reply reply) {
    return commands::handle(
        host.commands, name, args,
        [reply](Result<std::string> r) {
          if (r) {
            reply.resolve_json_text(*r);
          } else {
            reply.reject(r.error().message);
          }
        },
        [](commands::RunsOn on, std::function<void()> task) {
          // load_state and save_state take this ordered queue; the other commands handed over here
          // use run_task. Event-loop commands never arrive, since dispatch runs them in place.
          if (on == commands::RunsOn::WorkerQueue) {
            shell::run_in_order(std::move(task));
          } else {
            shell::run_task(std::move(task));
          }
        });
  };
  h.second_launch = [](const std::vector<std::string>& args, const std::string& cwd) {
    launch::on_second_launch(args, cwd, show_main_window,
                             [](const std::vector<std::string>& paths) {
                               shell::emit(shell::events::kOpenPaths, paths);
                             });
  };
  return h;
}

}  // namespace orvena::app
