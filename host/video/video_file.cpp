/*
 * Records a run into a video file, with the encoding done by jobs on a queue so that the machine
 * need not wait for each frame. wants() picks the frames, frame() and sound() hand over copies,
 * and the last job finishes the encoder and puts the temporary file in place. The encoder belongs
 * to the jobs once recording has begun; failure, frame count and size come back through atomics.
 * An encoding error therefore surfaces at a later call, at the latest in finish().
 */
#include "host/video/video_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

#include "host/core/file_ending.h"
#include "host/video/video_module.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/vga_status.h"

namespace host {

namespace {

// The encoding runs on a thread of its own, a few frames (with their sound) behind;
// one started during a run, half a second behind at most, so that the machine goes on
// while the encoder starts and catches up.
constexpr std::size_t kQueuedJobs = 32, kQueuedJobsLater = 160;

}  // namespace

bool is_video_file(const std::string& path) { return has_ending(path, ".mkv") || has_ending(path, ".mp4"); }

VideoFile::VideoFile(const std::string& path, const VideoShape& shape, const pc::Machine& m, std::uint64_t first_frame,
                     bool progress, const std::string& later_as)
    : path_(path), machine_(m), shape_(shape), first_frame_(first_frame) {
  try {
    out_.emplace(path);
  } catch (const std::runtime_error& e) {
    throw VideoError(e.what());
  }
  out_->close();  // the encoder opens it by name
  // The request holds bare pointers, so path_ must stay unchanged until the encoder is open, which
  // may be later on the queue. The sound starts at the sample played when first_frame's scan
  // began, so that it matches the picture.
  VideoRequest r{out_->temporary().c_str(), path_.c_str(), has_ending(path, ".mkv"), shape, first_frame, m.audio->frame_at(pc::vga_beam::frame_line_time(first_frame, 0)),
                 m.audio->frames_done(), m.config().sample_rate};
  const bool later = !later_as.empty();
  if (!later) e_ = open_video_encoder(r);
  if (progress) progress_.emplace(path);
  queue_.emplace(later ? kQueuedJobsLater : kQueuedJobs);
  if (later) queue_->give([this, r, later_as] {
    try {
      e_ = open_video_encoder(r);
    } catch (const VideoError& err) {
      std::fprintf(stderr, "%s: not recording: %s\n", later_as.c_str(), err.what());
      // e_ stays null in this case, so the jobs test dropped() before they touch it.
      dropped_.store(true, std::memory_order_release);
    }
  });
}

VideoFile::~VideoFile() {
  try {
    finish(machine_.vga->render());
  } catch (const CaptureError&) {  // the session has reported it, or will not
  }
}

// The acquire pairs with the release that follows the writing of error_, so the text is complete
// once failed_ reads true.
void VideoFile::throw_if_failed() const {
  if (failed_.load(std::memory_order_acquire)) throw CaptureError(error_);
}

// Queues one encoder call. After a failure the remaining jobs do nothing, and the next step()
// throws the stored error on the caller's side.
template <typename Step>
void VideoFile::step(Step s) {
  throw_if_failed();
  queue_->give([this, s = std::move(s)]() mutable {
    if (failed_.load(std::memory_order_relaxed) || dropped()) return;
    try {
      s();
    } catch (const VideoError& err) {
      error_ = "cannot write " + path_ + ": " + err.what() + "; what was written before stays playable";
      failed_.store(true, std::memory_order_release);
    }
    frames_.store(e_->frames_written(), std::memory_order_relaxed);
    bytes_.store(e_->bytes(), std::memory_order_relaxed);
  });
}

bool VideoFile::wants(std::uint64_t n) const {
  if (n == asked_) return answer_;  // the session may ask twice
  asked_ = n;
  // The picture comparison comes last, so it is made only for frames that the stream shows. An
  // unchanged frame can be left out because the encoder repeats the held picture up to the next
  // one.
  answer_ = !finished_ && !failed_.load(std::memory_order_relaxed) && !dropped() &&
            vga_frame_in_stream(n, first_frame_, shape_.fps) && watch_.changed(machine_, n);
  return answer_;
}

void VideoFile::frame(const pc::Frame& f) {
  step([this, f] { e_->put_picture(f); });
  if (progress_) progress_->update(double(f.time) / double(pc::kSecond), frames_written(), bytes());
}

void VideoFile::sound(const std::int16_t* lr, std::size_t frames) {
  if (finished_) return;
  // Copied, two values a frame, because the job may run after the caller has reused its buffer.
  step([this, samples = std::vector<std::int16_t>(lr, lr + 2 * frames)] {
    e_->put_samples(samples.data(), samples.size() / 2);
  });
}

void VideoFile::finish_later(const pc::Frame& screen, const std::string& say_as) {
  if (finished_) return;
  finished_ = true;
  // Read now, as the machine may go on before the job runs.
  std::uint64_t last = machine_.vga->frames_displayed();
  queue_->give([this, last, screen, say_as] {
    if (dropped()) return;
    if (failed_.load(std::memory_order_relaxed)) {
      e_->close_after_failure();
    } else {
      try {
        e_->finish(last, screen);
      } catch (const VideoError& err) {
        error_ = "cannot write " + path_ + ": " + err.what() + "; what was written before stays playable";
        failed_.store(true, std::memory_order_release);
        e_->close_after_failure();
      }
    }
    frames_.store(e_->frames_written(), std::memory_order_relaxed);
    // in place even after a failure: what was written before stays playable
    if (int err = out_->place(); err && !failed_) {
      // Reached only without an earlier failure, so the first error is the one kept.
      error_ = cannot_write(path_, err);
      failed_.store(true, std::memory_order_release);
    }
    if (!say_as.empty() && !failed_)
      std::fprintf(stderr, "%s: %s: %llu frames\n", say_as.c_str(), path_.c_str(),
                   static_cast<unsigned long long>(frames_written()));
  });
}

// Waits for the queue even if finish_later() was called before, hence a flag of its own. The
// file's size is read after the drain, when the last job has run, and the error is thrown last so
// that the progress display is ended first.
void VideoFile::finish(const pc::Frame& screen) {
  if (drained_) return;
  drained_ = true;
  finish_later(screen, {});
  queue_->drain();
  if (progress_) {
    std::error_code ec;
    std::uint64_t size = std::filesystem::file_size(path_, ec);
    if (!failed_) progress_->update(double(machine_.now()) / double(pc::kSecond), frames_written(), ec ? 0 : size, true);
    else progress_->end();
  }
  throw_if_failed();
}

std::uint64_t VideoFile::frames_written() const { return frames_.load(std::memory_order_relaxed); }
std::uint64_t VideoFile::bytes() const { return bytes_.load(std::memory_order_relaxed); }

}  // namespace host
