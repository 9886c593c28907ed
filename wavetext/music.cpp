#include "wavetext/music.h"

#include "pc/pc.h"
#include "pc/program.h"
#include "players/rad/rad.h"
#include "wavetext/ports.h"

pc::FarPtr tune;
std::uint16_t tune_size = 0;
pc::FarPtr previous_timer_handler;
std::uint16_t timer_divisor = 0;
std::uint16_t timer_sum = 0;
const pc::StartValues kStart{tune, tune_size, previous_timer_handler, timer_divisor, timer_sum};

namespace {

constexpr std::uint16_t kPitControl = 0x43;
constexpr std::uint16_t kPitChannel0 = 0x40;
constexpr std::uint8_t kChannel0Square = 0x36;  // channel 0, low then high byte, mode 3
constexpr std::uint32_t kPitClock = 1193180;
constexpr std::uint16_t kMusicHz = 53;

void program_channel0(std::uint16_t divisor) {
  pc::outportb(kPitControl, kChannel0Square);
  pc::outportb(kPitChannel0, std::uint8_t(divisor));
  pc::outportb(kPitChannel0, std::uint8_t(divisor >> 8));
}

}  // namespace

void set_timer_rate(std::uint16_t hz) {
  timer_divisor = std::uint16_t(kPitClock / hz);
  timer_sum = 0;
  program_channel0(timer_divisor);
}

void reset_timer_rate() { program_channel0(0); }

void music_timer_isr() {
  rad_play_tick();
  // The BIOS handler runs whenever the divisors add up to a full 65536 count, so the
  // time of day keeps its pace; the other ticks are acknowledged here.
  std::uint32_t sum = std::uint32_t(timer_sum) + timer_divisor;
  timer_sum = std::uint16_t(sum);
  if (sum > 0xFFFF)
    pc::call_handler(previous_timer_handler);
  else
    pc::outportb(kPicCommand, kEndOfInterrupt);
}

void hook_music_timer() {
  previous_timer_handler = pc::getvect(8);
  pc::setvect(8, pc::handler_address(music_timer_isr));
  set_timer_rate(kMusicHz);
}

void unhook_music_timer() {
  pc::setvect(8, previous_timer_handler);
  reset_timer_rate();
}

void rad_music_start() {
  // The player wants the tune at offset 0 of a segment: move it down to the paragraph
  // below, lowest byte first (the areas overlap, the destination lies below).
  std::uint16_t shift = tune.off % 16;
  for (std::uint16_t i = 0; i < tune_size; ++i)
    pc::pokeb(tune.seg, std::uint16_t(tune.off - shift + i), pc::peekb(tune.seg, std::uint16_t(tune.off + i)));
  tune.off = std::uint16_t(tune.off - shift);
  rad_init_player(std::uint16_t(tune.seg + tune.off / 16));
  hook_music_timer();
}

void rad_music_end() {
  unhook_music_timer();
  rad_end_player();
}
