#include "players/midi/timer_count.h"

#include "pc/pc.h"

namespace midi {

std::uint16_t TimerCount() {
  pc::outportb(0x43, 0x00);  // latch channel 0's count
  std::uint8_t low = pc::inportb(0x40);
  return std::uint16_t(low | pc::inportb(0x40) << 8);
}

}  // namespace midi
