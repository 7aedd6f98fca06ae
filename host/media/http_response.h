#pragma once
// The fixed response heads of the media server, byte for byte. Pure; any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvena::media {

// Heads that never carry a body: 204, 403, 404, 405, 416. `size` is used by 416 only.
std::string empty_head(int code, uint64_t size = 0);

// The 200 head (partial = false; start, end unused) or the 206 head with its Content-Range.
std::string content_head(bool partial, std::string_view content_type, bool keep_alive,
                         uint64_t start, uint64_t end, uint64_t size);

// The extension of the path's file name, ASCII lower-cased: the text after its last "."; empty
// when there is none, when the only "." starts the name, or when it is not valid UTF-8.
std::string media_extension(std::string_view path);

// The designed Content-Type for a file by the extension of its name, ASCII case-insensitive.
// What the server sends is this, mapped by the platform for its engine (platform/media_types.h).
std::string_view content_type_for(std::string_view path);

}  // namespace orvena::media
