#pragma once
// The local media server: registered files streamed over loopback HTTP/1.1 with byte ranges.
#include <memory>
#include <optional>
#include <string>

namespace orvena::media {

class MediaServer {
 public:
  // Binds 127.0.0.1 on a system-chosen port and starts the "media-accept" thread.
  // nullptr when it cannot listen; then no server state exists.
  static std::unique_ptr<MediaServer> start();
  virtual ~MediaServer() = default;

  // Command `register_media`: the address of a regular file, or nullopt. Any thread.
  virtual std::optional<std::string> register_media(const std::string& path) = 0;
  virtual int port() const = 0;
  virtual const std::string& token() const = 0;
};

}  // namespace orvena::media
