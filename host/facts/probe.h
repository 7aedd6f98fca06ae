#pragma once
// What a media file holds, read with libavformat (and libavcodec for embedded subtitles). These
// functions parse untrusted bytes: the program calls them only inside the helper process
// (helper_main.cpp), never in its own address space. One thread at a time per source.
#include <nlohmann/json.hpp>
#include <string>

#include "common/result.h"
#include "facts/byte_source.h"

struct AVStream;

namespace orvena::facts {

// The facts answer: duration, container, bit rate, rotation, streams and chapters, with null
// for every value the file does not give. Text is valid UTF-8.
Result<nlohmann::ordered_json> media_facts(ByteSource& source);

// The text subtitle stream at container index `index` as one complete ASS script: the stream's
// own header where it has one (ASS/SSA), a default one otherwise, and one Dialogue line per
// cue. A bitmap subtitle stream fails with "bitmap".
Result<std::string> embedded_subtitle_ass(ByteSource& source, int index);

// The degrees clockwise (0, 90, 180, 270) a picture must turn to show upright, from a display
// matrix as libavutil lays it out; 0 for a matrix that is no rotation by a quarter turn.
int clockwise_rotation(const int32_t matrix[9]);
// clockwise_rotation of the stream's display matrix; 0 without one.
int stream_rotation(const AVStream* stream);

}  // namespace orvena::facts
