/*
 * Feeds the sound device from a queue with room for one second. The constructor tries a PulseAudio
 * stream and falls back to SDL; either way the device's callback ends in fill(), which pulls from
 * the queue and notes the time in atomics. taking() judges from these whether the device is alive,
 * and finish() relies on it while draining.
 */
#include "host/window/audio_out.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace host {

namespace {
using Clock = std::chrono::steady_clock;
// Room for a stalled device's sound while the machine's clock catches on; more than
// that is dropped, oldest first.
constexpr std::size_t kCapacitySeconds = 1;

// SDL's own choice of driver, or PulseAudio's, which ours serves.
bool pulse_wanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // Unset and empty both count as no choice.
  return !driver || !*driver || std::strcmp(driver, "pulseaudio") == 0;
}
}  // namespace

AudioOut::AudioOut(const std::string& name, unsigned rate) : rate_(rate), queue_(rate * kCapacitySeconds) {
  if (pulse_wanted())
    pulse_ = PulseOut::open(name, rate, [this](std::int16_t* lr, std::size_t frames) { fill(lr, frames); });
  if (!pulse_) open_sdl();
}

void AudioOut::open_sdl() {
  // Remembered because the destructor must undo a successful init, even when no device opened
  // after it.
  sdl_audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!sdl_audio_) {
    std::fprintf(stderr, "%s: no audio device (%s): running without sound\n", program_invocation_short_name, SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = int(rate_);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = sdl_fill;
  want.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device_) {
    std::fprintf(stderr, "%s: no audio device (%s): running without sound\n", program_invocation_short_name, SDL_GetError());
    return;
  }
  // SDL opens a device paused; the callbacks start with this call.
  SDL_PauseAudioDevice(device_, 0);
}

AudioOut::~AudioOut() {
  // The device goes before SDL's audio subsystem, and before the queue that its callback reads.
  close();
  if (sdl_audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOut::close() {
  // Copied first, since the figures can't be asked for once the stream is gone.
  if (pulse_) pulse_figures_ = pulse_->figures();
  pulse_.reset();
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void AudioOut::fill(std::int16_t* lr, std::size_t frames) {
  queue_.pull(lr, frames);
  const Clock::rep now = Clock::now().time_since_epoch().count();
  last_pull_.store(now, std::memory_order_relaxed);
  // Stored once, while the count is still 0. The count then stops at 2, which is as far as
  // taking() looks.
  if (pulls_.load(std::memory_order_relaxed) == 0) first_pull_.store(now);
  if (pulls_.load(std::memory_order_relaxed) < 2) pulls_.fetch_add(1, std::memory_order_relaxed);
}

void SDLCALL AudioOut::sdl_fill(void* self, Uint8* stream, int bytes) {
  // A stereo frame is 4 bytes, so a request for 4096 bytes is 1024 frames.
  static_cast<AudioOut*>(self)->fill(reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / (2 * sizeof(std::int16_t)));
}

bool AudioOut::taking(Clock::duration within) const {
  Clock::time_point last{Clock::duration(last_pull_.load(std::memory_order_relaxed))};
  return open() && pulls_.load(std::memory_order_relaxed) >= 2 && Clock::now() - last < within;
}

void AudioOut::finish() {
  if (!open()) return;
  queue_.set_draining();
  // the queue, then the device's own buffers (two of its buffers' worth), then close; a
  // device that stopped taking sound is not waited for
  auto played_all = [&] { return queue_.level() == 0; };
  while (!played_all() && taking(std::chrono::milliseconds(200))) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  std::uint64_t pulled = queue_.counts().pulled;
  while (queue_.counts().pulled < pulled + 2 * kDeviceFrames && taking(std::chrono::milliseconds(200)))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  close();
}

}  // namespace host
