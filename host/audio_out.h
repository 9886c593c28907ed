// The sound device: the machine queues its blocks, SDL's audio thread drains them.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace host {

class AudioOut {
 public:
  // Without a device it says so on stderr and stays silent.
  explicit AudioOut(unsigned rate);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  bool open() const { return device_ != 0; }
  void play(const std::int16_t* lr, std::size_t frames);
  void stop();
  // Times the queue ran dry between two blocks once sound had started.
  std::uint64_t underruns() const { return underruns_; }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
  std::uint64_t underruns_ = 0;
};

}  // namespace host
