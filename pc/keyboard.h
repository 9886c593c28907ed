// The keyboard and its controller: data port 0x60 (the byte last sent, scan code
// set 1), status port 0x64 (bit 0: a byte came that port 0x60 has not given yet).
// Each byte raises IRQ 1; bytes follow each other 1 ms apart, each once the one
// before it was read. The last key pressed repeats while it is held.
#pragma once
#include <array>
#include <cstdint>
#include <deque>

#include "pc/ports.h"
#include "pc/scheduler.h"

namespace pc {

class Machine;
class Pic;

class Keyboard : public PortDevice {
 public:
  static constexpr Time kByteGap = kMillisecond;
  static constexpr Time kRepeatDelay = 500 * kMillisecond;
  static constexpr Time kRepeatPeriod = kSecond * 10 / 109;  // 10.9 a second
  // What a Ctrl+Break press sends (with the grey prefix, as no other key does).
  static constexpr std::uint16_t kBreak = 0xE046;

  Keyboard(Scheduler& sched, Pic& pic);

  // `code` is the make code, or 0xE000 | make code for the grey keys.
  void key_down(std::uint16_t code);
  void key_up(std::uint16_t code);

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;
  // Both ports change only when the next byte comes, which a timer brings, and the
  // status when port 0x60 is read: until then a read repeats the last.
  Time read_holds_until(std::uint16_t, Time) override { return kNever; }

 private:
  void send(std::uint16_t code, std::uint8_t release_bit);
  void queue(std::uint8_t byte);
  void send_next();
  void deliver();
  void repeat();
  static int index(std::uint16_t code) { return (code & 0x7F) | (code > 0xFF ? 0x80 : 0); }

  Scheduler& sched_;
  Pic& pic_;
  Scheduler::Timer& byte_timer_;
  Scheduler::Timer& repeat_timer_;
  std::deque<std::uint8_t> pending_;
  Time last_sent_ = -kByteGap;
  std::uint8_t data_ = 0;
  bool output_full_ = false;
  std::array<bool, 256> held_{};
  std::uint16_t repeating_ = 0;  // 0: no key repeats
};

// Attaches the keyboard at 0x60/0x64 with the BIOS handlers on INT 9 and INT 16h.
Keyboard& install_keyboard(Machine& m);

}  // namespace pc
