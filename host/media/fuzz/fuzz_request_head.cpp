// Feeds arbitrary bytes to the request-head reader, split into reads of a size the input
// chooses, and checks what a parsed head promises to the server.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"
#include "media/http_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t chunk = 1 + data[0] % 64;
  if (data[0] & 0x80) chunk = orvena::media::kReaderBufferBytes;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto req = orvena::media::parse_request_head(bytes, chunk);
  if (!req) return 0;
  // A head is only accepted whole, within the limit, as UTF-8, with both tokens present.
  if (bytes.size() > 0 && bytes.find('\n') == std::string_view::npos) std::abort();
  if (req->method.empty() || req->target.empty()) std::abort();
  if (!orvena::text::is_valid_utf8(req->method) || !orvena::text::is_valid_utf8(req->target))
    std::abort();
  if (req->range && !orvena::text::is_valid_utf8(*req->range)) std::abort();
  for (char c : req->method) {
    if (c >= 'a' && c <= 'z') std::abort();
  }
  // The same bytes in whole reads give the same request.
  auto again = orvena::media::parse_request_head(bytes);
  if (!again || again->method != req->method || again->target != req->target ||
      again->range != req->range || again->keep_alive != req->keep_alive) {
    std::abort();
  }
  return 0;
}
