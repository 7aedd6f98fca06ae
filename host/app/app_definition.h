#pragma once
// Who the program is and how its one window and page are defined.
#include "shell/shell.h"

namespace orvena::app {

// Every page document is served with this policy; {file} and {ipc} are the shell's origins.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    "img-src 'self' {file} data: blob:; "
    "media-src 'self' {file} http://127.0.0.1:* blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "connect-src 'self' {ipc} {file}";

shell::AppDefinition app_definition();

}  // namespace orvena::app
