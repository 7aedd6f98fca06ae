// WebKitGTK hands media to GStreamer, which recognises a container by its bytes, not by the
// Content-Type: measured with WebKitGTK 2.50 and GStreamer 1.22, each of the fourteen video
// extensions plays, seeks and reports its duration under any type, even text/plain, once the
// plug-in for its container is installed (.wmv needs the ASF demuxer of plugins-ugly; without
// it no type helps). The designed table leaves five extensions as application/octet-stream,
// which the engine's own list (canPlayType) rejects, so they are sent as a type from that list:
// should the engine come to check the header against its list, they keep playing.
#include "platform/media_types.h"

namespace orvena::platform {

std::string_view engine_media_type(std::string_view extension, std::string_view designed) {
  // ASF is the container; the engine lists video/x-ms-asf, not video/x-ms-wmv.
  if (extension == "wmv") return "video/x-ms-asf";
  if (extension == "flv") return "video/x-flv";
  if (extension == "3gp") return "video/3gpp";
  // The engine lists no transport-stream type (video/mp2t is not in its list); video/mpeg is
  // the family it lists, and the demuxer is chosen by the bytes.
  if (extension == "mts" || extension == "m2ts") return "video/mpeg";
  return designed;
}

}  // namespace orvena::platform
