#pragma once
// Which kind of font file a few leading bytes begin, as the media type the page is served it
// with. Read from the bytes, never from a name or a container's tag: those are often wrong.
#include <string_view>

namespace orvena::fonts {

// Empty for anything that is not a font file the renderer can load.
inline std::string_view font_media_type(std::string_view head) {
  if (head.size() < 4) return {};
  const std::string_view tag = head.substr(0, 4);
  if (tag == std::string_view("\0\1\0\0", 4) || tag == "true") return "font/ttf";
  if (tag == "OTTO") return "font/otf";
  if (tag == "ttcf") return "font/collection";
  if (tag == "wOFF") return "font/woff";
  if (tag == "wOF2") return "font/woff2";
  return {};
}

// The file name extension that goes with a media type of font_media_type.
inline std::string_view font_extension(std::string_view media_type) {
  if (media_type == "font/otf") return "otf";
  if (media_type == "font/collection") return "ttc";
  if (media_type == "font/woff") return "woff";
  if (media_type == "font/woff2") return "woff2";
  return "ttf";
}

}  // namespace orvena::fonts
