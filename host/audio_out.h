// The sound device: the machine queues its blocks, SDL's audio thread drains them
// from a SoundQueue.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "host/sound_queue.h"

namespace host {

class AudioOut {
 public:
  // Without a device it says so on stderr and stays silent.
  explicit AudioOut(unsigned rate);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  bool open() const { return device_ != 0; }
  unsigned rate() const { return rate_; }
  SoundQueue& queue() { return queue_; }
  // Whether the device is playing: it asked for sound again after filling its buffer,
  // the last time within `within`.
  bool taking(std::chrono::steady_clock::duration within) const;
  // Plays what is queued to its end, then closes the device.
  void finish();

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes);

  unsigned rate_;
  SoundQueue queue_;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<std::chrono::steady_clock::rep> last_pull_{0};
  std::atomic<unsigned> pulls_{0};
};

}  // namespace host
