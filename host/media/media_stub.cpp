/*
 * start() returns nullptr unconditionally, so a caller here takes its no-server path.
 */
#include "media/media_server.h"
namespace orvena::media {
std::unique_ptr<MediaServer> MediaServer::start() { return nullptr; }
}  // namespace orvena::media
