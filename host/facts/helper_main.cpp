// The media helper: a small process of the program's own that parses media files for it, so
// that a hostile or damaged file can crash or hang only this process. It answers one request at
// a time on its standard input and output (protocol.h) until the program closes the channel.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "facts/attached_fonts.h"
#include "facts/probe.h"
#include "facts/protocol.h"
#include "facts/remux.h"
#include "facts/thumbnail.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

using namespace orvena;
namespace proto = facts::protocol;

bool read_all(int fd, void* out, size_t size) {
  auto* p = static_cast<char*>(out);
  while (size > 0) {
    ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string answer(const Result<std::string>& r) {
  if (!r) return std::string(1, proto::kError) + r.error().message;
  return std::string(1, proto::kOk) + *r;
}

std::string serve(std::string_view req, bool hooks) {
  if (req.empty()) return answer(make_error("empty request"));
  const char kind = req[0];
  req.remove_prefix(1);
  if (kind == proto::kFacts) {
    auto src = facts::FileSource::open(std::string(req));
    if (!src) return answer(src.error());
    auto facts = facts::media_facts(**src);
    if (!facts) return answer(facts.error());
    return answer(facts->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }
  if (kind == proto::kSubtitle && req.size() >= 4) {
    const auto index = static_cast<int32_t>(proto::get_u32(req.data()));
    auto src = facts::FileSource::open(std::string(req.substr(4)));
    if (!src) return answer(src.error());
    return answer(facts::embedded_subtitle_ass(**src, index));
  }
  if (kind == proto::kThumbnail) {
    auto src = facts::FileSource::open(std::string(req));
    if (!src) return answer(src.error());
    auto thumb = facts::make_thumbnail(**src);
    if (!thumb) return answer(thumb.error());
    const double ms = std::min(thumb->duration * 1000.0, 4e9);
    return answer(proto::put_u32(static_cast<uint32_t>(std::lround(ms))) + thumb->jpeg);
  }
  if (kind == proto::kRepair && req.size() >= 4) {
    const uint32_t out_size = proto::get_u32(req.data());
    req.remove_prefix(4);
    if (out_size > req.size()) return answer(make_error("malformed request"));
    auto src = facts::FileSource::open(std::string(req.substr(out_size)));
    if (!src) return answer(src.error());
    auto out = platform::create_new_file(std::string(req.substr(0, out_size)));
    if (!out) return answer(out.error());
    return answer(facts::remux_clean(**src, *out));
  }
  if (kind == proto::kAttachedFonts && req.size() >= 12) {
    facts::FontLimits limits{proto::get_u32(req.data()), proto::get_u32(req.data() + 4)};
    const uint32_t folder_size = proto::get_u32(req.data() + 8);
    req.remove_prefix(12);
    if (folder_size > req.size()) return answer(make_error("malformed request"));
    auto src = facts::FileSource::open(std::string(req.substr(folder_size)));
    if (!src) return answer(src.error());
    return answer(
        facts::extract_attached_fonts(**src, std::string(req.substr(0, folder_size)), limits));
  }
  if (hooks && kind == proto::kTestAbort) std::abort();
  if (hooks && kind == proto::kTestHang) {
    for (;;) ::pause();
  }
  return answer(make_error("unknown request"));
}

}  // namespace

int main(int argc, char** argv) {
  const bool hooks = argc > 1 && std::strcmp(argv[1], proto::kTestHooksFlag) == 0;
  // Gone with the program, even if the program is killed before it can close the channel and
  // while a request is still being worked on. (The kernel's parent-death signal would follow the
  // program's thread that started the helper, and the program's worker threads come and go.)
  const pid_t parent = ::getppid();
  std::thread([parent] {
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (::getppid() != parent) ::_exit(0);
    }
  }).detach();
  // The answers get a descriptor of their own; anything a library prints lands on the error
  // stream instead of in the middle of a frame.
  const int out = ::dup(1);
  if (out < 0 || ::dup2(2, 1) < 0) return 1;
  av_log_set_level(AV_LOG_QUIET);

  for (;;) {
    unsigned char head[4];
    if (!read_all(0, head, sizeof head)) return 0;  // the program closed the channel
    const uint32_t size = proto::get_u32(head);
    if (size > proto::kMaxRequest) return 1;
    std::string req(size, '\0');
    if (!read_all(0, req.data(), size)) return 0;
    std::string reply = serve(req, hooks);
    if (reply.size() > proto::kMaxAnswer) reply = answer(make_error("answer too large"));
    if (!write_all(out, proto::frame(reply))) return 0;
  }
}
