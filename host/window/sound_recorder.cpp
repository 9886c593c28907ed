/*
 * Passes sound blocks to a WAV file for as long as wav_ is set, which is the recording state
 * itself. toggle and stop change that state under the same mutex_ that write holds, so a file is
 * not closed in the middle of a block.
 */
#include "host/window/sound_recorder.h"

#include <cstdio>
#include <exception>

#include "host/core/session.h"

namespace host {

void SoundRecorder::write(const std::int16_t* lr, std::size_t frames) {
  std::lock_guard lock(mutex_);
  if (!wav_) return;
  try {
    wav_->sound(lr, frames);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), e.what());
    // Ends the recording, so later blocks return early instead of failing again.
    stop_locked();
  }
}

bool SoundRecorder::toggle() {
  std::lock_guard lock(mutex_);
  if (wav_) {
    stop_locked();
    return false;
  }
  std::string file = numbered_file(name_, ".wav");
  try {
    wav_ = std::make_unique<WavFile>(file, rate_);
    file_ = file;
    std::fprintf(stderr, "%s: recording the sound to %s\n", name_.c_str(), file.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), e.what());
  }
  return wav_ != nullptr;
}

void SoundRecorder::stop() {
  std::lock_guard lock(mutex_);
  stop_locked();
}

void SoundRecorder::stop_locked() {
  if (!wav_) return;
  try {
    wav_->finish(pc::Frame{});
    std::fprintf(stderr, "%s: %s written\n", name_.c_str(), file_.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), e.what());
  }
  // Reached even if finish threw, so the next toggle starts a new file.
  wav_.reset();
}

}  // namespace host
