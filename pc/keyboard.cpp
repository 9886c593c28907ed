#include "pc/keyboard.h"

#include <algorithm>
#include <memory>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"
#include "pc/pic.h"

namespace pc {

namespace {
constexpr std::uint8_t kGreyPrefix = 0xE0;
constexpr std::uint8_t kRelease = 0x80;
constexpr std::uint8_t kOutputFull = 0x01;
// Always set: the controller passed its self-test and the keyboard is not locked.
constexpr std::uint8_t kStatusIdle = 0x14;
}  // namespace

Keyboard::Keyboard(Scheduler& sched, Pic& pic)
    : sched_(sched),
      pic_(pic),
      byte_timer_(sched.add([this] { deliver(); })),
      repeat_timer_(sched.add([this] { repeat(); })) {}

void Keyboard::key_down(std::uint16_t code) {
  if (code == kBreak) {  // Break has no release of its own and never repeats
    send(code, 0);
    send(code, kRelease);
    return;
  }
  if (held_[index(code)]) return;
  held_[index(code)] = true;
  send(code, 0);
  repeating_ = code;
  repeat_timer_.at(sched_.now() + kRepeatDelay);
}

void Keyboard::key_up(std::uint16_t code) {
  if (!held_[index(code)]) return;
  held_[index(code)] = false;
  send(code, kRelease);
  if (code == repeating_) {
    repeating_ = 0;
    repeat_timer_.cancel();
  }
}

void Keyboard::repeat() {
  send(repeating_, 0);
  repeat_timer_.at(sched_.now() + kRepeatPeriod);
}

void Keyboard::send(std::uint16_t code, std::uint8_t release_bit) {
  if (code > 0xFF) queue(kGreyPrefix);
  queue(std::uint8_t((code & 0x7F) | release_bit));
}

void Keyboard::queue(std::uint8_t byte) {
  pending_.push_back(byte);
  if (!output_full_) send_next();
}

// The controller takes the keyboard's next byte only into an empty output buffer; until
// then the keyboard holds it, so no byte is lost to a handler that is late to read one.
void Keyboard::send_next() {
  if (!pending_.empty() && byte_timer_.when == kNever) byte_timer_.at(std::max(sched_.now(), last_sent_ + kByteGap));
}

void Keyboard::deliver() {
  data_ = pending_.front();
  pending_.pop_front();
  output_full_ = true;
  last_sent_ = sched_.now();
  pic_.raise(1);
}

std::uint8_t Keyboard::in(std::uint16_t port, Time) {
  if (port == 0x64) return std::uint8_t(kStatusIdle | (output_full_ ? kOutputFull : 0));
  if (output_full_) {  // port 0x60 gives the byte and keeps it
    output_full_ = false;
    send_next();
  }
  return data_;
}

// Commands to the keyboard (LEDs, rates) are not taken: the programs send none.
void Keyboard::out(std::uint16_t, std::uint8_t, Time) {}

Keyboard& install_keyboard(Machine& m) {
  auto dev = std::make_unique<Keyboard>(m.sched, m.pic);
  Keyboard& kb = *dev;
  m.owned.push_back(std::move(dev));
  m.ports.map(0x60, 0x60, &kb, "keyboard");
  m.ports.map(0x64, 0x64, &kb, "keyboard");
  m.keyboard = &kb;
  m.take_key = [&kb](KeyChange k) { k.down ? kb.key_down(k.code) : kb.key_up(k.code); };
  install_bios_keyboard(m);
  return kb;
}

}  // namespace pc
