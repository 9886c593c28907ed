// The sound device: the machine queues its blocks, the device's thread drains them from
// a SoundQueue. On a PulseAudio server the stream is our own (host/window/pulse_out.h); without
// one, or when SDL_AUDIODRIVER names another driver, it is SDL's.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/window/pulse_out.h"
#include "host/window/sound_queue.h"

namespace host {

class AudioOut {
 public:
  // `name` names the stream to the sound server. Without a device it says so on stderr
  // and stays silent.
  AudioOut(const std::string& name, unsigned rate);
  ~AudioOut();
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  bool open() const { return pulse_ || device_ != 0; }
  unsigned rate() const { return rate_; }
  SoundQueue& queue() { return queue_; }
  // Whether the device is playing: it asked for sound again after filling its buffer,
  // the last time within `within`.
  bool taking(std::chrono::steady_clock::duration within) const;
  // When the device first asked for sound (the epoch if it never did).
  std::chrono::steady_clock::time_point first_pull() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(first_pull_.load()));
  }
  // The server's buffer, where the stream is ours (kept when it closes).
  std::optional<PulseOut::Figures> pulse_figures() const {
    return pulse_ ? std::optional<PulseOut::Figures>(pulse_->figures()) : pulse_figures_;
  }
  // Plays what is queued to its end, then closes the device.
  void finish();

 private:
  void open_sdl();
  void close();
  void fill(std::int16_t* lr, std::size_t frames);
  static void SDLCALL sdl_fill(void* self, Uint8* stream, int bytes);

  unsigned rate_;
  SoundQueue queue_;
  std::unique_ptr<PulseOut> pulse_;
  std::optional<PulseOut::Figures> pulse_figures_;
  bool sdl_audio_ = false;  // SDL's audio is initialised
  SDL_AudioDeviceID device_ = 0;
  std::atomic<std::chrono::steady_clock::rep> last_pull_{0};
  std::atomic<unsigned> pulls_{0};
  std::atomic<std::chrono::steady_clock::rep> first_pull_{0};
};

}  // namespace host
