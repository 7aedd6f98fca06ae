#pragma once
// The host: state shared with the handlers, the host setup and the show-once rule.
#include <atomic>
#include <memory>
#include <optional>

#include "app/startup.h"
#include "commands/commands.h"
#include "facts/facts_service.h"
#include "media/media_server.h"
#include "shell/shell.h"
#include "window_state/window_state.h"

namespace orvena::app {

struct Host {
  std::atomic<bool> ready{false};  // `Ready`: the start-up sequence has shown the window
  window_state::WinTracker tracker;
  std::unique_ptr<media::MediaServer> media;
  std::unique_ptr<facts::FactsService> facts;  // starts its helpers on the first request
  commands::HostState commands;
  // Declared last: they stop (and join) before what they use goes.
  std::optional<window_state::PlacementFlusher> flusher;
  std::optional<FallbackShow> fallback;
};

// The one host of the process. Never destroyed, like the shell's state: the fallback timer, the
// placement flusher and the media threads are detached and may still use it while the process
// runs its exit handlers.
Host& host();

// Event-loop thread: show, unminimise and focus `main`; each step's failure is ignored.
void show_main_window();

// The handlers the shell calls. `host` must live until the process ends (see host()).
shell::Handlers make_handlers(Host& host);

}  // namespace orvena::app
