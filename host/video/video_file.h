// The run's displayed frames and its sound in one video file, through FFmpeg's
// libraries. The ending says the kind:
//   .mkv  lossless: H.264 RGB at quantiser 0 in a 2880x400 frame, every VGA pixel a
//         whole block (text 4x1, mode 13h 9x2), shown at 4:3; FLAC sound.
//   .mp4  for sharing: H.264 yuv420p, square pixels, the 4:3 picture sharp-scaled to
//         the chosen size; AAC sound. Written in fragments, so that what reached the
//         disk plays even when the run could not finish the file.
// The file is written under a temporary name and placed when finished
// (host/core/file_in_place.h).
// Sound and picture start at the same instant: the start of the first frame. The
// encoding is the video module's (host/video/video_encoder.h), loaded with the first video.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/core/capture.h"
#include "host/core/file_in_place.h"
#include "host/core/picture_watch.h"
#include "host/core/progress_line.h"
#include "host/video/video_encoder.h"
#include "host/core/work_queue.h"
#include "pc/vga.h"

namespace pc {
class Machine;
}

namespace host {

// Whether `path` ends in a kind of video file that can be written.
bool is_video_file(const std::string& path);

class VideoFile : public Capture {
 public:
  // Writes the file's header, so that a path that cannot be written (or a video module
  // that cannot be loaded) fails here, before anything runs (VideoError). The video
  // starts with displayed frame `first_frame`, the sound with the sample at that frame's
  // start. `progress`: a progress line on a terminal. With `later_as` (the program's
  // name, for messages) the header is written on the encoding thread, so that a
  // recording started while the machine runs does not hold it up; a file that cannot be
  // started then is said on stderr and dropped.
  VideoFile(const std::string& path, const VideoShape& shape, const pc::Machine& m, std::uint64_t first_frame,
            bool progress, const std::string& later_as = {});
  ~VideoFile() override;  // finishes the file if finish() was not called
  VideoFile(const VideoFile&) = delete;
  VideoFile& operator=(const VideoFile&) = delete;

  // True for a frame of the file whose picture may differ from the last one given; a
  // picture that cannot have changed is not rendered again, and frame() and finish()
  // repeat the last one for it.
  bool wants(std::uint64_t n) const override;
  void frame(const pc::Frame& f) override;
  bool wants_sound() const override { return true; }
  void sound(const std::int16_t* lr, std::size_t frames) override;
  // Encodes what is pending, up to the last displayed frame, and writes the index.
  // Throws CaptureError when the file could not be written to the end (what was
  // written before stays playable). Closes the file in any case; once only.
  void finish(const pc::Frame& last) override;
  // The same, without waiting for the encoding to get there (which says the frames
  // written on stderr, as `say_as`, when that is given); finish() then waits for it
  // and throws what went wrong.
  void finish_later(const pc::Frame& last, const std::string& say_as);

  const std::string& path() const { return path_; }
  // The file could not be started (a `later` one): nothing goes to it.
  bool dropped() const { return dropped_.load(std::memory_order_acquire); }
  std::uint64_t frames_written() const;
  std::uint64_t bytes() const;  // written so far

 private:
  // Hands one step of the encoding to the encoding thread; a failure there is kept,
  // and thrown as a CaptureError at the next step or at finish().
  template <typename Step>
  void step(Step s);
  void throw_if_failed() const;

  std::string path_;
  std::optional<FileInPlace> out_;  // written under its temporary name
  const pc::Machine& machine_;
  std::unique_ptr<VideoEncoder> e_;  // the encoding thread's, once the header is written
  std::string error_;            // written by the encoding thread before failed_
  std::atomic<bool> failed_{false}, dropped_{false};
  VideoShape shape_;
  std::uint64_t first_frame_;
  std::atomic<std::uint64_t> frames_{0}, bytes_{0};
  bool finished_ = false, drained_ = false;
  mutable PictureWatch watch_;
  mutable std::uint64_t asked_ = 0;  // the frame wants() looked at last, and its answer
  mutable bool answer_ = false;
  std::optional<ProgressLine> progress_;
  std::optional<WorkQueue> queue_;  // last: it stops before the rest goes
};

}  // namespace host
