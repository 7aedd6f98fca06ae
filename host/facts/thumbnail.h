#pragma once
// One library thumbnail made from a video file: the first picture stream decoded at a few seek
// points (key frames only, at the lowest resolution the decoder allows), the brightest of them
// turned upright, scaled to the card width and written as JPEG. The same rules as a capture in
// the page's own video element, at a fraction of the cost. Parses untrusted bytes: the program
// calls it only inside the helper process. One thread at a time per source.
#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "facts/byte_source.h"

namespace orvena::facts {

inline constexpr int kThumbWidth = 320;
inline constexpr int kThumbQuality = 74;  // of 100
// Tried in order; the first frame brighter than kBrightEnough wins, else the brightest.
inline constexpr double kSeekFractions[] = {0.1, 0.3, 0.5, 0.02};
inline constexpr double kBrightEnough = 8;
inline constexpr int kSampleWidth = 24;
inline constexpr int kSampleHeight = 14;

struct Thumbnail {
  std::string jpeg;
  int width = 0;
  int height = 0;
  double duration = 0;  // seconds; 0 when the file does not tell
};

Result<Thumbnail> make_thumbnail(ByteSource& source);

// Where to look for fraction `f` of a `d`-second video: at least 1 s in, never later than 1 s
// before the end, never before 0.5 s for very short clips.
double thumb_seek_time(double d, double f);
// The thumbnail's height for a picture shown `shown_width` by `shown_height`; unknown sizes
// count as 16:9.
int thumb_height(int shown_width, int shown_height);
// Mean luma (0 to 255) of packed RGB pixels.
double mean_brightness(const uint8_t* rgb, int width, int height, int stride);

// Packed RGB pixels turned `clockwise` degrees (0, 90, 180, 270).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows of width * 3 bytes, no padding
};
RgbImage rotate_clockwise(const RgbImage& in, int clockwise);

// The picture as a baseline JPEG at `quality` (1 to 100).
Result<std::string> encode_jpeg(const RgbImage& image, int quality);

}  // namespace orvena::facts
