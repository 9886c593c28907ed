// Reads a video file back through FFmpeg's decoders, for the tests: each stream's
// description, the pictures as packed RGB (or the luma plane of yuv420p), the sound as
// 16-bit samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DecodedVideo {
  bool opened = false;
  std::string video_codec, audio_codec, pixel_format;
  int width = 0, height = 0;
  int sar_num = 0, sar_den = 0;
  int rate_num = 0, rate_den = 0;  // the stream's frame rate
  int sample_rate = 0, channels = 0;
  std::vector<std::vector<std::uint8_t>> pictures;  // packed RGB for RGB, else the Y plane
  std::vector<double> picture_times;                 // seconds
  std::vector<std::int16_t> samples;                 // interleaved, when the sound is 16-bit
  std::size_t sample_frames = 0;
  double first_sample_time = 0;
};

DecodedVideo decode_video(const std::string& path);
