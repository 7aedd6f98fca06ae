#pragma once
// How the embedded page files are answered on the page scheme. Platform-neutral.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/shell.h"

namespace orvena::shell {

struct PageResponse {
  int status = 200;
  std::string mime_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// The file at `path` ("/index.html"), decompressed, with its media type; documents carry the
// content security policy. Unknown paths answer 404.
PageResponse page_response(const AppDefinition& app, std::string_view path);

// The policy with the shell's file and IPC origins filled in.
std::string content_security_policy(const AppDefinition& app);

// Brotli-decompresses an embedded file; empty on a damaged entry.
std::string decompress(const EmbeddedFile& f);

}  // namespace orvena::shell
