/*
 * Builds response heads as complete strings and derives a media type from a file name. Each head
 * ends with its blank line, so a body can be sent straight after it. Nothing is kept between
 * calls.
 */
#include "media/http_response.h"

#include "common/text.h"

namespace orvena::media {

namespace {

// The page loads media in anonymous cross-origin mode and draws frames to a canvas, so every
// answer, errors included, carries the same cross-origin lines.
constexpr std::string_view kCors =
    "Access-Control-Allow-Origin: *\r\n"
    "Access-Control-Allow-Headers: Range\r\n"
    "Access-Control-Allow-Methods: GET, HEAD, OPTIONS\r\n"
    "Access-Control-Expose-Headers: Content-Range, Content-Length, Accept-Ranges\r\n";

// A new code for empty_head needs a case here, since the default pairs any other number with the
// phrase for 500.
std::string_view reason(int code) {
  switch (code) {
    case 204:
      return "No Content";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    default:
      return "Internal Server Error";
  }
}

}  // namespace

std::string empty_head(int code, uint64_t size) {
  std::string h = "HTTP/1.1 " + std::to_string(code) + " ";
  h += reason(code);
  h += "\r\n";
  h += kCors;
  if (code == 416) h += "Content-Range: bytes */" + std::to_string(size) + "\r\n";
  h += "Content-Length: 0\r\n\r\n";
  return h;
}

std::string content_head(bool partial, std::string_view content_type, bool keep_alive,
                         uint64_t start, uint64_t end, uint64_t size) {
  std::string h;
  h.reserve(512);
  h += partial ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
  h += kCors;
  h += "Cache-Control: private, max-age=600\r\n";
  h += "Accept-Ranges: bytes\r\n";
  h += "Content-Type: ";
  h += content_type;
  h += "\r\n";
  h += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  // The length is announced even when no body follows, as in the answer to HEAD.
  uint64_t length = size;
  if (partial) {
    h += "Content-Range: bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" +
         std::to_string(size) + "\r\n";
    // Both ends are inclusive: 100 to 199 is 100 bytes. The caller must pass end no smaller than
    // start, or the subtraction wraps.
    length = end - start + 1;
  }
  h += "Content-Length: " + std::to_string(length) + "\r\n\r\n";
  return h;
}

std::string media_extension(std::string_view path) {
  // "/films/Clip.MKV/" loses its trailing slash, then its folders, and yields "mkv". A path of
  // slashes alone becomes empty and has no extension.
  std::string_view name = path;
  while (!name.empty() && name.back() == '/') name.remove_suffix(1);
  if (size_t slash = name.rfind('/'); slash != std::string_view::npos)
    name.remove_prefix(slash + 1);
  size_t dot = name.rfind('.');
  // A leading dot alone names a hidden file, not an extension.
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string_view raw = name.substr(dot + 1);
  if (!text::is_valid_utf8(raw)) return {};
  std::string ext(raw);
  for (auto& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

// The returned views point at string literals, so they stay valid after path and ext are gone. A
// missing or unlisted extension gets the generic binary type.
std::string_view content_type_for(std::string_view path) {
  std::string ext = media_extension(path);
  if (ext == "mp4" || ext == "m4v") return "video/mp4";
  if (ext == "mkv") return "video/x-matroska";
  if (ext == "webm") return "video/webm";
  if (ext == "avi") return "video/x-msvideo";
  if (ext == "mov") return "video/quicktime";
  if (ext == "ogv") return "video/ogg";
  if (ext == "mpg" || ext == "mpeg") return "video/mpeg";
  return "application/octet-stream";
}

}  // namespace orvena::media
