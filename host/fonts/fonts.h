#pragma once
// The fonts a styled subtitle script asks for: families the system has (through fontconfig) and
// the fonts the video carries as attachments (extracted once by the media helper into a cache
// folder). The page gets each as an opaque address on its own scheme; only files the host
// picked here are ever served under one.
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/platform.h"

namespace orvena::facts {
class FactsService;
}

namespace orvena::fonts {

// Where the page asks for a served font: kServedPrefix + id.
inline constexpr std::string_view kServedPrefix = "/fonts/";

struct FontFile {
  std::string path;        // native
  std::string media_type;  // "font/ttf", "font/otf", ...
};

// The file of `family` when the system has that family itself; nullopt when fontconfig would
// only put another family in its place (the match's names all differ from the one asked,
// ignoring case), or when the match is no file the renderer can load. Any thread.
std::optional<FontFile> system_font(std::string_view family);

// The files handed out to the page, each under an id of 32 random hexadecimal digits; the same
// file keeps its id. Any thread.
class FontRegistry {
 public:
  std::string issue(const FontFile& file);
  // The file behind `id`, only if this registry issued it.
  std::optional<FontFile> find(std::string_view id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, FontFile, std::less<>> by_id_;
  std::map<std::string, std::string> id_of_path_;
};

// The program's one registry, shared by the command and the page scheme.
FontRegistry& served_fonts();

// The font at page path `path` ("/fonts/<id>") opened for reading; an error for any path the
// registry did not issue, or a file that is gone or no longer a font. Any thread.
struct OpenFont {
  platform::Descriptor fd;
  uint64_t size = 0;
  std::string media_type;
};
Result<OpenFont> open_served_font(const FontRegistry& registry, std::string_view path);

// A font the helper took out of a video, in the cache.
struct AttachedFont {
  FontFile file;
  std::vector<std::string> families;
};

struct AttachmentLimits {
  uint32_t per_font = 40u << 20;
  uint32_t total = 200u << 20;
};

// The font attachments of `video`, extracted into `cache_root` on the first call for this
// version of the file (its path, size and modification time) and read from there afterwards.
// Damaged or oversized attachments are skipped and logged. Any thread.
Result<std::vector<AttachedFont>> attached_fonts(facts::FactsService& facts,
                                                 const std::string& video,
                                                 const std::string& cache_root,
                                                 const AttachmentLimits& limits = {});

// The `subtitle_fonts` answer: {"fonts": [address of every attached font], "available":
// {lower-case family: address}} for the asked families the system has and no attachment
// provides. `video` empty or `facts` null: no attachments. Attachment failures leave only the
// system's fonts.
nlohmann::ordered_json subtitle_fonts(facts::FactsService* facts, const std::string& video,
                                      const std::vector<std::string>& families,
                                      FontRegistry& registry, const std::string& cache_root,
                                      const AttachmentLimits& limits = {});

}  // namespace orvena::fonts
