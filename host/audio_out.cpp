/*
 * Opens SDL's default audio device for 16-bit stereo and queues blocks of samples on it. When no
 * device opens, device_ stays 0 and play() and stop() return at once.
 */
#include "host/audio_out.h"

#include <cstdio>

namespace host {

AudioOut::AudioOut(unsigned rate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "no audio device (%s): running without sound\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 512;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device_) {
    std::fprintf(stderr, "no audio device (%s): running without sound\n", SDL_GetError());
    return;
  }
  // SDL opens a device paused; without this the queue would never drain.
  SDL_PauseAudioDevice(device_, 0);
}

AudioOut::~AudioOut() {
  stop();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::play(const std::int16_t* lr, std::size_t frames) {
  if (!device_) return;
  // The queue is also empty before the first block, which started_ keeps from counting as an
  // underrun.
  if (started_ && SDL_GetQueuedAudioSize(device_) == 0) ++underruns_;
  SDL_QueueAudio(device_, lr, Uint32(frames * 2 * sizeof(std::int16_t)));
  started_ = true;
}

void AudioOut::stop() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace host
