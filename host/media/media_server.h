#pragma once
// The local media server: registered files streamed over loopback HTTP/1.1 with byte ranges.
#include <memory>
#include <optional>
#include <string>

namespace orvena::media {

class MediaServer {
 public:
  // Binds 127.0.0.1 on a system-chosen port and starts the "media-accept" thread.
  // nullptr when it cannot listen; then no server state exists. Called once, by the host's
  // setup on the event-loop thread; the program keeps the server until it exits.
  static std::unique_ptr<MediaServer> start();
  // Stops accepting new connections; open ones finish on their own threads.
  virtual ~MediaServer() = default;

  // Command `register_media`: the address of a regular file, or nullopt. Any thread.
  virtual std::optional<std::string> register_media(const std::string& path) = 0;
  // Fixed after start; any thread.
  virtual int port() const = 0;
  virtual const std::string& token() const = 0;
};

}  // namespace orvena::media
