#pragma once
// Start-up knobs of the media server. The program always uses the defaults through
// MediaServer::start(); tests shorten the time-outs to exercise them quickly.
#include <memory>

#include "media/media_server.h"

namespace orvena::media {

struct ServerOptions {
  int receive_timeout_ms = 30000;  // a client silent this long loses its connection
  int send_timeout_ms = 60000;     // a client not reading this long loses its connection
  bool use_sendfile = true;  // bodies by sendfile(2); false: pread and send through the copy buffer
  // A connection that has not yet shown the token must send a whole request head within this
  // time, and at most `max_unproven` of them are held at once: a further one pushes out the
  // oldest. A client that knows the token answers at once, so only stray connections wait.
  int unproven_head_ms = 5000;
  int max_unproven = 16;
  // Connections open at once, proven or not: far above the page's players, previews and
  // thumbnail captures, far below the descriptors the program needs for its own files.
  int max_connections = 64;
};

// As MediaServer::start(), with explicit options. Called from the host's setup thread.
std::unique_ptr<MediaServer> start_media_server(const ServerOptions& options);

}  // namespace orvena::media
