#pragma once
// Who the program is and how its one window and page are defined.
#include "shell/shell.h"

namespace orvena::app {

// Every page document is served with this policy; {file} and {ipc} are the shell's origins.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; "
    // WebAssembly may be compiled (the styled subtitle renderer's libass), still only from the
    // page's own files: 'wasm-unsafe-eval' allows no eval of JavaScript.
    "script-src 'self' 'wasm-unsafe-eval'; "
    "worker-src 'self'; "
    "img-src 'self' {file} data: blob:; "
    "media-src 'self' {file} http://127.0.0.1:* blob:; "
    "style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; "
    "connect-src 'self' {ipc} {file}";

shell::AppDefinition app_definition();

}  // namespace orvena::app
