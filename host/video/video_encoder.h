// The encoding of a video file, which the programs load only when they record one:
// FFmpeg's libraries come with a module of ours (video.so, beside the programs in
// ../lib/dosintros), so that a run without a video links none of them. This header is
// all that the host and the module share: the video's shape and the encoder's calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "pc/vga.h"

namespace host {

// The shape of the video: the size applies to .mp4 only (0: 1440x1080); fps 0 is the
// VGA's own rate.
struct VideoShape {
  int width = 0, height = 0;
  int fps = 0;
  friend bool operator==(const VideoShape&, const VideoShape&) = default;
};

// The lossless kind's frame: 720 (text) and 320 (mode 13h) both divide 2880, and both
// modes' scan lines are 400 high.
constexpr int kArchiveWidth = 2880, kArchiveHeight = 400;
// The .mp4's size unless chosen.
constexpr int kShareWidth = 1440, kShareHeight = 1080;

// The VGA's frame rate, 25.175 MHz / (800 x 449), as a fraction in lowest terms.
constexpr int kVgaRateNum = 125875, kVgaRateDen = 1796;

// Output frame k (from 0) of a `fps` stream shows the VGA frame on screen at k / fps:
// the one whose scan started last at or before that instant, counted from 0.
constexpr std::uint64_t vga_frame_shown(std::uint64_t k, int fps) {
  return k * kVgaRateNum / (std::uint64_t(fps) * kVgaRateDen);
}

// Whether a `fps` stream (0: every frame) starting with displayed frame `first` shows
// displayed frame `n`.
constexpr bool vga_frame_in_stream(std::uint64_t n, std::uint64_t first, int fps) {
  if (n < first) return false;
  if (!fps) return true;
  std::uint64_t m = n - first, per = std::uint64_t(fps) * kVgaRateDen;
  return vga_frame_shown((m * per + kVgaRateNum - 1) / kVgaRateNum, fps) == m;
}

struct VideoError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One file being encoded. Every call may throw VideoError; after one, only
// close_after_failure() is called.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // Displayed frame f.number's picture; the frames before it that the file shows
  // repeat the picture held.
  virtual void put_picture(const pc::Frame& f) = 0;
  // The run's next `frames` interleaved left / right samples.
  virtual void put_samples(const std::int16_t* lr, std::size_t frames) = 0;
  // Encodes what is pending, up to displayed frame `last_frame`, writes the index and
  // closes the file. A file that has no picture yet (the run ended before its first
  // frame) shows `screen`, the screen as the run left it, for one frame.
  virtual void finish(std::uint64_t last_frame, const pc::Frame& screen) = 0;
  // What reached the disk stays readable; the index may not fit any more.
  virtual void close_after_failure() = 0;
  virtual std::uint64_t frames_written() const = 0;
  virtual std::uint64_t bytes() const = 0;  // written so far
};

// What the encoder is to write: the file at `path` (its messages call it `name`), the
// lossless kind or the one for sharing; the video starts with displayed frame
// `first_frame`, the sound with the run's sample `first_sample`, and the first sample
// given is the run's `next_sample`.
struct VideoRequest {
  const char* path;
  const char* name;
  bool archive;
  VideoShape shape;
  std::uint64_t first_frame, first_sample, next_sample;
  unsigned sample_rate;
};

}  // namespace host

// The module's one entry point: an encoder that has written the file's header, or
// null with the reason in `error` (a path that cannot be written fails here).
extern "C" host::VideoEncoder* dosintros_video_encoder(const host::VideoRequest* request, char* error,
                                                       std::size_t error_size);
using VideoEncoderEntry = decltype(&dosintros_video_encoder);
