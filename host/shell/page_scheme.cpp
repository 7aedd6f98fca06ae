#include "shell/page_scheme.h"

#include <brotli/decode.h>

namespace orvena::shell {

namespace {
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) {
    s.replace(pos, from.size(), to);
  }
}
}  // namespace

std::string content_security_policy(const AppDefinition& app) {
  std::string csp = app.content_security_policy;
  replace_all(csp, "{file}", "orvena-file:");
  // Page calls travel through the engine's message handlers, which have no origin of their
  // own; the page origin stands in so the directive names what the shell uses.
  replace_all(csp, "{ipc}", "orvena://app");
  return csp;
}

std::string decompress(const EmbeddedFile& f) {
  std::string out(f.size, '\0');
  size_t out_size = f.size;
  if (BrotliDecoderDecompress(f.brotli_size, f.brotli_data, &out_size,
                              reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      out_size != f.size) {
    return {};
  }
  return out;
}

PageResponse page_response(const AppDefinition& app, std::string_view path) {
  PageResponse r;
  if (path.empty() || path == "/") path = app.start_page;
  const EmbeddedFile* f = app.find_file ? app.find_file(path) : nullptr;
  if (!f) {
    r.status = 404;
    r.mime_type = "text/plain; charset=utf-8";
    r.body = "not found";
    return r;
  }
  r.mime_type = std::string(f->mime_type);
  r.body = decompress(*f);
  // A worker takes its policy from its own script's response, not from the page that started
  // it (CSP Level 3, "initialize a global object's CSP list"): scripts carry the policy too, so
  // the subtitle renderer's worker is held to the page's own files like the page. On the page's
  // other scripts the header is ignored.
  if (r.mime_type.rfind("text/html", 0) == 0 || r.mime_type == "text/javascript") {
    r.headers.emplace_back("Content-Security-Policy", content_security_policy(app));
  }
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace orvena::shell
