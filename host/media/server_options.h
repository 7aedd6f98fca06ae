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
};

// As MediaServer::start(), with explicit options. Called from the host's setup thread.
std::unique_ptr<MediaServer> start_media_server(const ServerOptions& options);

}  // namespace orvena::media
