// Recording the sound on request (Ctrl+F6) to the next free PROGRAM-NNN.wav: the
// machine's thread writes, the window's starts and stops.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "host/core/wav_file.h"

namespace host {

class SoundRecorder {
 public:
  SoundRecorder(std::string name, unsigned rate) : name_(std::move(name)), rate_(rate) {}
  void write(const std::int16_t* lr, std::size_t frames);
  // Starts or stops; true when recording now.
  bool toggle();
  void stop();

 private:
  void stop_locked();
  std::string name_;
  unsigned rate_;
  std::mutex mutex_;
  std::unique_ptr<WavFile> wav_;
  std::string file_;
};

}  // namespace host
