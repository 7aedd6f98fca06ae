/*
 * Walks the streams of a media container, writes out each attachment whose leading bytes are a
 * font signature and reads its family names back with fontconfig. The bytes alone decide what
 * counts as a font; the container's tags only decide whether an attachment that fails that test is
 * reported or dropped silently. The order of steps matters: limits are checked before anything is
 * written, and the families are read from the written file, so it must exist first. Trouble with
 * one attachment ends in the skipped list, and the walk goes on.
 */
#include "facts/attached_fonts.h"

#include <fontconfig/fontconfig.h>
// Needs the types of the header above.
#include <fontconfig/fcfreetype.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

#include "common/font_types.h"
#include "common/text.h"
#include "facts/av_input.h"
#include "platform/platform.h"

extern "C" {
#include <libavutil/dict.h>
}

namespace orvena::facts {
namespace {

using Json = nlohmann::ordered_json;

// The tags muxers write for fonts; a generic type still counts when the name says font.
constexpr std::string_view kFontTypes[] = {"application/x-truetype-font",
                                           "application/x-font-ttf",
                                           "application/x-font-truetype",
                                           "application/x-font-otf",
                                           "application/x-font-opentype",
                                           "application/x-font",
                                           "application/font-sfnt",
                                           "application/vnd.ms-opentype",
                                           "application/font-woff",
                                           "font/ttf",
                                           "font/otf",
                                           "font/sfnt",
                                           "font/collection",
                                           "font/woff",
                                           "font/woff2"};
constexpr std::string_view kFontExtensions[] = {".ttf", ".otf", ".ttc", ".otc", ".woff", ".woff2"};

std::string lower(std::string_view s) {
  std::string out(s);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F would be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// An absent key reads as an empty string. With flags 0 the lookup ignores letter case but needs
// the whole key.
std::string tag(const AVStream* st, const char* key) {
  const AVDictionaryEntry* e = av_dict_get(st->metadata, key, nullptr, 0);
  return e && e->value ? e->value : "";
}

bool tagged_as_font(const std::string& mimetype, const std::string& filename) {
  const std::string type = lower(mimetype);
  for (auto t : kFontTypes) {
    if (type == t) return true;
  }
  const std::string name = lower(filename);
  for (auto ext : kFontExtensions) {
    if (name.ends_with(ext)) return true;
  }
  return false;
}

// The family names fontconfig reads from the written file, every face of a collection;
// empty when FreeType cannot read it as a font.
std::vector<std::string> families_of(const std::string& file) {
  std::vector<std::string> out;
  // The number of faces is known only after the first query. For a collection of three, id 0
  // raises `faces` to 3 and ids 1 and 2 follow; the cap of 64 bounds the work whatever count the
  // file claims.
  int faces = 1;
  for (int id = 0; id < faces && id < 64; ++id) {
    int count = 0;
    FcPattern* p =
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), id, nullptr, &count);
    if (!p) break;
    faces = std::max(faces, count);
    FcChar8* family = nullptr;
    // `family` points into the pattern, so each name is copied before the pattern is destroyed.
    // Regular and bold faces often share a family, which is listed once.
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
      std::string name = text::sanitize_utf8(reinterpret_cast<const char*>(family));
      if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end())
        out.push_back(std::move(name));
    }
    FcPatternDestroy(p);
  }
  return out;
}

}  // namespace

Result<std::string> extract_attached_fonts(ByteSource& source, const std::string& folder,
                                           const FontLimits& limits) {
  auto in = AvInput::open(source);
  if (!in) return in.error();
  AVFormatContext* fmt = (*in)->get();
  Json fonts = Json::array();
  Json skipped = Json::array();
  uint64_t used = 0;
  // The name comes from the container and may be malformed UTF-8, on which dump() would throw.
  auto skip = [&](const std::string& name, std::string reason) {
    skipped.push_back({{"name", text::sanitize_utf8(name)}, {"reason", std::move(reason)}});
  };
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT) continue;
    const std::string filename = tag(st, "filename");
    const std::string name = filename.empty() ? "stream " + std::to_string(i) : filename;
    // extradata_size is signed; a negative value cast directly would become a huge size.
    const auto size = static_cast<uint64_t>(std::max(st->codecpar->extradata_size, 0));
    const std::string_view bytes(reinterpret_cast<const char*>(st->codecpar->extradata),
                                 st->codecpar->extradata ? size : 0);
    const std::string_view type = fonts::font_media_type(bytes);
    const bool tagged = tagged_as_font(tag(st, "mimetype"), filename);
    if (type.empty()) {
      if (tagged) skip(name, "not a font file");
      continue;
    }
    if (size > limits.per_font) {
      skip(name, "larger than " + std::to_string(limits.per_font >> 20) + " MiB");
      continue;
    }
    // A font that does not fit is passed over without ending the loop: with a total of 30 MiB and
    // 25 used, one of 10 is skipped and a later one of 5 still fits.
    if (used + size > limits.total) {
      skip(name,
           "past the " + std::to_string(limits.total >> 20) + " MiB of fonts a file may bring");
      continue;
    }
    // The stream index keeps two attachments with the same filename apart, and no text from the
    // container enters the path.
    const std::string file = std::to_string(i) + "." + std::string(fonts::font_extension(type));
    const std::string full = folder + "/" + file;
    if (auto w = platform::replace_file_contents(full, bytes); !w) {
      skip(name, "not written: " + w.error().message);
      continue;
    }
    std::vector<std::string> families = families_of(full);
    // Without a family name the file is not listed in the answer, so it is removed from the folder
    // again.
    if (families.empty()) {
      (void)platform::remove_file(full);
      skip(name, "damaged font");
      continue;
    }
    // Counted only now, so skipped attachments use up none of the total.
    used += size;
    fonts.push_back({{"file", file}, {"type", type}, {"families", families}});
  }
  Json out;
  out["fonts"] = std::move(fonts);
  out["skipped"] = std::move(skipped);
  return out.dump();
}

}  // namespace orvena::facts
