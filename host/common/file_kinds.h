#pragma once
// Which file names the program treats as videos and as subtitles, by lower-cased extension.
#include <algorithm>
#include <array>
#include <string_view>

namespace orvena::file_kinds {

inline constexpr std::array<std::string_view, 14> kVideoExtensions = {
    "mp4", "m4v", "mkv", "webm", "avi", "mov", "wmv",
    "flv", "ogv", "mpg", "mpeg", "3gp", "mts", "m2ts"};
inline constexpr std::array<std::string_view, 4> kSubtitleExtensions = {"srt", "vtt", "ass", "ssa"};

// `ext` lower-cased, without the dot.
inline bool is_video_extension(std::string_view ext) {
  return std::find(kVideoExtensions.begin(), kVideoExtensions.end(), ext) != kVideoExtensions.end();
}
inline bool is_subtitle_extension(std::string_view ext) {
  return std::find(kSubtitleExtensions.begin(), kSubtitleExtensions.end(), ext) !=
         kSubtitleExtensions.end();
}

}  // namespace orvena::file_kinds
