// Damaged and hostile media bytes, probed from memory as the helper probes a file: the prober
// answers or fails, and never reads outside its buffers, whatever the bytes. The first text
// subtitle stream it finds is read too, which drives the subtitle decoders.
#include <cstdint>
#include <string_view>

#include "facts/byte_source.h"
#include "facts/probe.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orvena::facts::MemorySource source(bytes);
  auto facts = orvena::facts::media_facts(source);
  if (!facts) return 0;
  for (const auto& s : (*facts)["streams"]) {
    if (s["kind"] == "subtitle") {
      orvena::facts::MemorySource again(bytes);
      (void)orvena::facts::embedded_subtitle_ass(again, s["index"].get<int>());
      break;
    }
  }
  return 0;
}
