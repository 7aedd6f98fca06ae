#pragma once
// The Content-Type the media server sends, as this platform's web engine needs it. The server
// keeps the designed table (media/http_response.h); each platform maps it for its engine in its
// own file. Pure; any thread.
#include <string_view>

namespace orvena::platform {

// The type to send for a video whose extension (lower case, without the dot) is `extension` and
// whose designed type is `designed`. Returns `designed` where the engine takes it as it is.
std::string_view engine_media_type(std::string_view extension, std::string_view designed);

}  // namespace orvena::platform
