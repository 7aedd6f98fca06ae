/*
 * Placeholder answers for the file services, none of which touches the file system. Functions that
 * return a Result fail with the one shared error, while those that return a list or an optional
 * come back empty, so their callers see the same answer as for a search that found nothing. The
 * two JSON conversions do real work, and the order of their keys is the order the page receives.
 */
#include "files/files.h"
namespace orvena::files {
static Error not_yet() { return make_error("not available in this build"); }
nlohmann::ordered_json to_json(const VideoFile& v) {
  return {{"path", v.path}, {"name", v.name}, {"size", v.size}, {"modified", v.modified}, {"folder", v.folder}};
}
nlohmann::ordered_json to_json(const SubtitleFile& s) { return {{"path", s.path}, {"name", s.name}}; }
Result<std::vector<VideoFile>> scan_videos(const std::vector<std::string>&, bool) { return not_yet(); }
std::vector<VideoFile> list_siblings(const std::string&) { return {}; }
std::vector<std::string> find_removed(const std::vector<std::string>&) { return {}; }
std::optional<std::string> get_video_dir() { return std::nullopt; }
std::vector<SubtitleFile> find_subtitles(const std::string&) { return {}; }
Result<std::string> read_subtitle(const std::string&, const std::string&) { return not_yet(); }
Result<std::optional<std::string>> load_state() { return not_yet(); }
Result<void> save_state(const std::string&) { return not_yet(); }
Result<std::string> save_screenshot(const std::string&, const std::string&) { return not_yet(); }
Result<std::string> save_thumb(const std::string&, const std::string&) { return not_yet(); }
Result<void> reveal_in_explorer(const std::string&) { return not_yet(); }
Result<void> open_with_default(const std::string&) { return not_yet(); }
}  // namespace orvena::files
