/*
 * Turns each public call into one request body, a kind byte followed by its arguments, and sends
 * it through request. That function reserves a slot under the mutex, starts the slot's helper if
 * none is running, and lets exchange do the framed write and read without the lock. The calls then
 * check and decode the answer's body. A helper stays alive between requests and is stopped only
 * when an exchange breaks down.
 */
#include "facts/facts_service.h"

#include "facts/protocol.h"

namespace orvena::facts {
namespace {

namespace proto = protocol;
using Clock = std::chrono::steady_clock;
using Io = platform::ChildProcess::Io;

constexpr const char* kHelperName = "orvena-media-helper";

Error helper_error(Io io) {
  switch (io) {
    case Io::TimedOut:
      return make_error("the media helper took too long and was stopped");
    case Io::Closed:
      return make_error("the media helper crashed");
    default:
      return make_error("the media helper could not be reached");
  }
}

}  // namespace

std::string find_helper() {
  const std::string here = platform::executable_folder();
  // Without a folder the first candidate would become a path in the root folder.
  if (here.empty()) return {};
  for (const std::string& candidate :
       {here + "/" + kHelperName, here + "/../lib/orvena/" + kHelperName}) {
    // Checks in turn that the lookup worked, that something is there and that it is a regular
    // file, so a folder of that name is passed over.
    auto info = platform::file_info(candidate);
    if (info && *info && (*info)->kind == platform::FileKind::Regular) return candidate;
  }
  return {};
}

FactsService::FactsService(HelperOptions options) : options_(std::move(options)) {
  if (options_.program.empty()) options_.program = find_helper();
  // With no slots at all, request would wait forever.
  if (options_.helpers == 0) options_.helpers = 1;
  // Slots are made only here and live on the heap, so a pointer to one stays valid after the lock
  // is released.
  for (size_t i = 0; i < options_.helpers; ++i) slots_.push_back(std::make_unique<Slot>());
}

size_t FactsService::helpers_started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

// The limit covers the exchange with the helper; time spent waiting for a free slot is not
// counted.
Result<std::string> FactsService::request(const std::string& body,
                                          std::chrono::milliseconds limit) {
  if (options_.program.empty()) return make_error("the media helper is not installed");
  Slot* slot = nullptr;
  {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] {
      // The search starts at the first slot each time, so requests made one after another keep
      // using the same helper.
      for (auto& s : slots_) {
        if (!s->busy) {
          slot = s.get();
          return true;
        }
      }
      return false;
    });
    slot->busy = true;
    if (!slot->process.running()) ++started_;
  }
  // Only this thread touches a busy slot, so the helper runs without the lock held.
  if (!slot->process.running()) {
    std::vector<std::string> args;
    if (options_.test_hooks) args.emplace_back(proto::kTestHooksFlag);
    auto started = platform::ChildProcess::start(options_.program, args);
    if (started) slot->process = std::move(*started);
  }
  // A failed start still passes through the release below; returning early would leave the slot
  // busy for good.
  Result<std::string> answer =
      slot->process.running()
          ? exchange(slot->process, body, limit)
          : Result<std::string>(make_error("the media helper could not be started"));
  {
    std::lock_guard lock(mutex_);
    slot->busy = false;
  }
  // One freed slot can serve one waiter, so waking a single thread is enough.
  freed_.notify_one();
  return answer;
}

Result<std::string> FactsService::exchange(platform::ChildProcess& helper, const std::string& body,
                                           std::chrono::milliseconds limit) {
  // One deadline for the write and both reads together, so a helper that answers in small pieces
  // cannot stretch the limit.
  const auto deadline = Clock::now() + limit;
  Io io = helper.write_all(proto::frame(body), deadline);
  unsigned char head[4];
  // Each step runs only if the one before was Done, so io keeps the first failure for the check at
  // the end.
  if (io == Io::Done) io = helper.read_exact(head, sizeof head, deadline);
  std::string reply;
  if (io == Io::Done) {
    const uint32_t size = proto::get_u32(head);
    // Zero is refused because a reply needs at least its status byte, and the upper bound is
    // checked before any memory is reserved for the reply.
    if (size == 0 || size > proto::kMaxAnswer) {
      helper.stop();
      return make_error("the media helper answered nonsense");
    }
    reply.resize(size);
    io = helper.read_exact(reply.data(), size, deadline);
  }
  if (io != Io::Done) {
    // A helper that overran or broke the channel is in an unknown state: it goes, and the next
    // request starts a fresh one.
    helper.stop();
    return helper_error(io);
  }
  if (reply[0] == proto::kOk) return reply.substr(1);
  // An error the helper reports itself is a complete answer, so the helper keeps running.
  return make_error(reply.substr(1));
}

Result<nlohmann::ordered_json> FactsService::media_facts(const std::string& path) {
  // A file name cannot contain a NUL byte, and a C call would stop reading the path there and
  // might open a different file.
  if (path.empty() || path.find('\0') != std::string::npos) {
    return make_error("No such file or directory");
  }
  auto r = request(std::string(1, proto::kFacts) + path, options_.facts_limit);
  if (!r) return r.error();
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next line
  // tests.
  auto parsed = nlohmann::ordered_json::parse(*r, nullptr, false);
  if (parsed.is_discarded()) return make_error("the media helper answered nonsense");
  return parsed;
}

Result<std::string> FactsService::embedded_subtitle(const std::string& path, int index) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return make_error("No such file or directory");
  }
  // The path needs no length since it runs to the end of the frame. The index travels as its bit
  // pattern: the helper casts it back, so -1 arrives as -1.
  return request(
      std::string(1, proto::kSubtitle) + proto::put_u32(static_cast<uint32_t>(index)) + path,
      options_.subtitle_limit);
}

Result<ThumbnailBytes> FactsService::thumbnail(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return make_error("No such file or directory");
  }
  auto r = request(std::string(1, proto::kThumbnail) + path, options_.thumbnail_limit);
  if (!r) return r.error();
  // Four bytes of duration and at least a JPEG's start and end markers.
  if (r->size() < 8) return make_error("the media helper answered nonsense");
  ThumbnailBytes out;
  // The duration travels as whole milliseconds: 12500 becomes 12.5 seconds.
  out.duration = proto::get_u32(r->data()) / 1000.0;
  out.jpeg = r->substr(4);
  return out;
}

Result<std::string> FactsService::repair(const std::string& path, const std::string& temporary) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return make_error("No such file or directory");
  }
  // Two paths share the body, so the first carries its length and the helper knows where the
  // second begins.
  return request(std::string(1, proto::kRepair) +
                     proto::put_u32(static_cast<uint32_t>(temporary.size())) + temporary + path,
                 options_.repair_limit);
}

Result<nlohmann::json> FactsService::attached_fonts(const std::string& path,
                                                    const std::string& folder,
                                                    uint32_t per_font_limit, uint32_t total_limit) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return make_error("No such file or directory");
  }
  // Three four-byte numbers, then the folder and the path: the helper skips 12 bytes and splits
  // the rest at the folder's length.
  auto r = request(std::string(1, proto::kAttachedFonts) + proto::put_u32(per_font_limit) +
                       proto::put_u32(total_limit) +
                       proto::put_u32(static_cast<uint32_t>(folder.size())) + folder + path,
                   options_.fonts_limit);
  if (!r) return r.error();
  auto parsed = nlohmann::json::parse(*r, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return make_error("the media helper answered nonsense");
  }
  return parsed;
}

}  // namespace orvena::facts
