/*
 * Resolves the font families a subtitle script names, and the fonts attached to its video, to
 * files on disk, and hands out random ids under kServedPrefix in place of their paths.
 * subtitle_fonts drives this: attached_fonts supplies the attachments from a cache or a new
 * extraction, system_font asks fontconfig for the families still lacking, and both kinds go
 * through FontRegistry::issue. open_served_font goes the other way, from address to id to open
 * descriptor, so an address works only with the registry that issued it. The registry's maps are
 * used under its mutex, while fontconfig lookups have a lock of their own.
 */
#include "fonts/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <set>

#include "common/font_types.h"
#include "common/text.h"
#include "facts/facts_service.h"

namespace orvena::fonts {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// A script names a few dozen families at most; more is a damaged or hostile script.
constexpr size_t kMaxFamilies = 256;
// Applies to the name after plain_family has trimmed it: 256 bytes still pass, 257 find no font.
constexpr size_t kMaxFamilyBytes = 256;

// The first bytes of `path` decide whether it is a font the renderer loads, and which kind.
std::string_view media_type_of(const std::string& path) {
  // An empty view covers each failure alike: a path that does not open, a failed read or a file
  // shorter than four bytes.
  auto file = platform::open_regular_file(path);
  if (!file) return {};
  char head[4];
  auto n = platform::read_at(file->fd, head, sizeof head, 0);
  if (!n || *n != sizeof head) return {};
  return font_media_type(std::string_view(head, sizeof head));
}

// Two digits per byte, high half first: 0xAF gives "af", and the 16 bytes of an id give 32
// characters.
std::string hex(const unsigned char* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// A family as the renderer looks it up: without the vertical-writing '@' and outer blanks.
std::string plain_family(std::string_view family) {
  // Blanks go before the '@', so " @Arial " becomes "Arial", while "@ Arial" keeps its inner
  // blank. A lone "@" becomes empty, which callers must reject.
  while (!family.empty() && (family.front() == ' ' || family.front() == '\t'))
    family.remove_prefix(1);
  while (!family.empty() && (family.back() == ' ' || family.back() == '\t'))
    family.remove_suffix(1);
  if (!family.empty() && family.front() == '@') family.remove_prefix(1);
  return std::string(family);
}

// The manifest of one extraction, beside its folder: what the folder holds once it is whole.
Result<std::vector<AttachedFont>> read_manifest(const std::string& manifest,
                                                const std::string& folder) {
  auto text = platform::read_file(manifest);
  if (!text) return text.error();
  // With exceptions off, broken JSON parses to a discarded value, which fails the is_object test
  // below.
  Json m = Json::parse(*text, nullptr, false);
  if (!m.is_object() || !m.contains("fonts") || !m["fonts"].is_array())
    return make_error("damaged manifest");
  std::vector<AttachedFont> out;
  for (const auto& f : m["fonts"]) {
    // The null default makes a missing key fail the type test like a key of the wrong type.
    if (!f.is_object() || !f.value("file", Json()).is_string() ||
        !f.value("families", Json()).is_array())
      return make_error("damaged manifest");
    const std::string file = f["file"].get<std::string>();
    // The name is joined to the folder below, so it must be a single path component: "a/b.ttf" and
    // ".." each reject the whole manifest.
    if (file.empty() || file.find('/') != std::string::npos || file[0] == '.')
      return make_error("damaged manifest");
    AttachedFont font;
    font.file.path = folder + "/" + file;
    // The type comes from the file itself, not the manifest, so this also checks that the font is
    // still on disk.
    font.file.media_type = std::string(media_type_of(font.file.path));
    // A font removed from the cache since: extract again.
    if (font.file.media_type.empty()) return make_error("font missing from the cache");
    for (const auto& family : f["families"]) {
      if (family.is_string()) font.families.push_back(family.get<std::string>());
    }
    out.push_back(std::move(font));
  }
  return out;
}

}  // namespace

std::optional<FontFile> system_font(std::string_view family) {
  const std::string asked = plain_family(family);
  // fontconfig takes a C string, so a name with a NUL inside would be cut there and matched as a
  // shorter family.
  if (asked.empty() || asked.size() > kMaxFamilyBytes || asked.find('\0') != std::string::npos)
    return std::nullopt;
  std::string file;
  {
    // One lookup at a time: the configuration is loaded once and shared.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Runs on the first lookup only, and its result is kept: after a failure every later call
    // returns nullopt.
    static const bool ready = FcInit() == FcTrue;
    if (!ready) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(asked.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    // The match is a pattern of its own, so the request can be freed before the null check and
    // leaks on neither path.
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    // Substitution always answers something; only a match that is the family asked counts.
    bool same = false;
    FcChar8* name = nullptr;
    const std::string wanted = text::to_lower_full(asked);
    // A font may carry several family names; any one of them equal to the wanted name, ignoring
    // case, is enough.
    for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      same = text::to_lower_full(reinterpret_cast<const char*>(name)) == wanted;
    }
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into `file` before the match is destroyed.
    if (same && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
      file = reinterpret_cast<const char*>(path);
    FcPatternDestroy(match);
  }
  if (file.empty()) return std::nullopt;
  const std::string_view type = media_type_of(file);
  if (type.empty()) return std::nullopt;
  return FontFile{file, std::string(type)};
}

// A path keeps its id for the registry's lifetime: issuing it again refreshes the stored entry and
// returns the same id, so earlier addresses stay valid. When no random bytes are to be had,
// nothing is stored and the result is empty.
std::string FontRegistry::issue(const FontFile& file) {
  std::lock_guard lock(mutex_);
  if (auto known = id_of_path_.find(file.path); known != id_of_path_.end()) {
    by_id_[known->second] = file;
    return known->second;
  }
  unsigned char bytes[16];
  if (!platform::random_bytes(bytes, sizeof bytes)) return {};
  std::string id = hex(bytes, sizeof bytes);
  by_id_[id] = file;
  id_of_path_[file.path] = id;
  return id;
}

std::optional<FontFile> FontRegistry::find(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = by_id_.find(id);
  if (it == by_id_.end()) return std::nullopt;
  // Returned by value, so the caller can use it after the lock is released.
  return it->second;
}

FontRegistry& served_fonts() {
  static FontRegistry* registry = new FontRegistry();  // never destroyed: workers may outlive main
  return *registry;
}

Result<OpenFont> open_served_font(const FontRegistry& registry, std::string_view path) {
  if (!path.starts_with(kServedPrefix)) return make_error("not a font address");
  auto file = registry.find(path.substr(kServedPrefix.size()));
  if (!file) return make_error("no such font");
  auto opened = platform::open_regular_file(file->path);
  if (!opened) return opened.error();
  // The cache or the system may have changed the file since it was chosen.
  if (media_type_of(file->path).empty()) return make_error("no longer a font");
  // The media type is the one recorded at issue; the check above only asks that the file is still
  // some font.
  return OpenFont{std::move(opened->fd), opened->size, file->media_type};
}

Result<std::vector<AttachedFont>> attached_fonts(facts::FactsService& facts,
                                                 const std::string& video,
                                                 const std::string& cache_root,
                                                 const AttachmentLimits& limits) {
  // Links to the same video resolve to one path and so share one extraction; a path that cannot be
  // resolved is used as given.
  const std::string real = platform::canonical_path(video).value_or(video);
  auto info = platform::file_info(real);
  if (!info) return info.error();
  if (!*info || (*info)->kind != platform::FileKind::Regular)
    return make_error("No such file or directory");
  // One extraction per version of the file: a changed file has another name.
  const std::string key = text::fnv1a_text_id(real + '\0' + std::to_string((*info)->size) + '\0' +
                                              std::to_string((*info)->modified) + '.' +
                                              std::to_string((*info)->modified_ns));
  const std::string folder = cache_root + "/" + key;
  const std::string manifest = folder + ".json";
  // Any read error, whether no manifest, a damaged one or a font gone, falls through to a new
  // extraction into the same folder.
  if (auto cached = read_manifest(manifest, folder)) return cached;

  if (auto made = platform::make_folders(folder); !made) return made.error();
  auto answer = facts.attached_fonts(real, folder, limits.per_font, limits.total);
  if (!answer) return answer.error();
  const Json& a = *answer;
  // Skipped attachments are only logged; the remaining fonts are still used.
  for (const auto& s : a.value("skipped", Json::array())) {
    if (!s.is_object()) continue;
    std::fprintf(stderr, "subtitle fonts: attachment \"%s\" of %s skipped: %s\n",
                 s.value("name", std::string()).c_str(), platform::path_to_page(real).c_str(),
                 s.value("reason", std::string()).c_str());
  }
  Json m;
  m["video"] = platform::path_to_page(real);
  // An answer without fonts is stored as an empty list, so a video with no attachments is not
  // extracted again.
  m["fonts"] = a.value("fonts", Json::array());
  // Written last and whole: a manifest on disk means every font it lists is complete.
  if (auto w = platform::replace_file_contents(manifest, m.dump()); !w) return w.error();
  // Reading back puts a new extraction through the same checks as a cached one, and fills in paths
  // and media types.
  return read_manifest(manifest, folder);
}

// The result has the form {"fonts": [address, ...], "available": {"arial": address}}, the keys
// being trimmed, lower-cased family names. Failing attachments do not stop the system lookup.
OrderedJson subtitle_fonts(facts::FactsService* facts, const std::string& video,
                           const std::vector<std::string>& families, FontRegistry& registry,
                           const std::string& cache_root, const AttachmentLimits& limits) {
  OrderedJson urls = OrderedJson::array();
  OrderedJson available = OrderedJson::object();
  std::set<std::string> provided;  // lower-cased families the attachments bring
  if (facts && !video.empty() && !cache_root.empty()) {
    auto attached = attached_fonts(*facts, video, cache_root, limits);
    if (!attached) {
      std::fprintf(stderr, "subtitle fonts: no attachments read from %s: %s\n",
                   platform::path_to_page(video).c_str(), attached.error().message.c_str());
    } else {
      for (const auto& font : *attached) {
        std::string id = registry.issue(font.file);
        // Without an id the font's families stay out of `provided`, so a system font can still
        // stand in for them.
        if (id.empty()) continue;
        urls.push_back(std::string(kServedPrefix) + id);
        for (const auto& f : font.families) provided.insert(text::to_lower_full(f));
      }
    }
  }
  size_t asked = 0;
  for (const auto& family : families) {
    // Blank and repeated names count too; at the 257th the loop ends and what was found so far is
    // kept.
    if (++asked > kMaxFamilies) break;
    const std::string plain = plain_family(family);
    const std::string key = text::to_lower_full(plain);
    // An attachment of the same family wins: the script was made with that file.
    if (key.empty() || provided.count(key) || available.contains(key)) continue;
    auto file = system_font(plain);
    // A family not installed is simply absent from "available"; it is no error.
    if (!file) continue;
    std::string id = registry.issue(*file);
    if (!id.empty()) available[key] = std::string(kServedPrefix) + id;
  }
  OrderedJson out;
  out["fonts"] = std::move(urls);
  out["available"] = std::move(available);
  return out;
}

}  // namespace orvena::fonts
