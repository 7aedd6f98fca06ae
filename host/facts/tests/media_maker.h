#pragma once
// Media files made with the ffmpeg program at test time (none is committed).
#include <string>
#include <vector>

namespace orvena::test {

// Runs `ffmpeg -v error -y ARGS...` and waits; false when it cannot run or fails.
bool ffmpeg(const std::vector<std::string>& args);

// The same with `line` split at spaces, where a word "@name" is the file `name` in `folder`.
bool ffmpeg_line(const std::string& folder, const std::string& line);

// A tiny H.264 MP4 (64x36, `seconds` long) at `path`.
bool make_small_mp4(const std::string& path, int seconds = 1);

}  // namespace orvena::test
