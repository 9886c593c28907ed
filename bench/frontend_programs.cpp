/*
 * Supplies programs whose main functions loop without returning, so whoever runs them must set the
 * end. The busy one hooks interrupt 8 before it speeds up the timer, and its note writes then
 * interrupt the main loop's text and palette changes. The others stay inside a single keyboard or
 * retrace wait.
 */
#include "bench/frontend_programs.h"

#include "pc/pc.h"

using namespace pc;

namespace {

constexpr std::uint16_t kTickDivisor = 1193182 / 700;  // a player ticking 700 times a second
std::uint8_t Note;
FarPtr OldTimer;

void WaitRetrace() {
  // Lets a retrace already under way finish, so that two quick calls cannot both return in the
  // same one.
  while (inportb(0x3DA) & 8) {
  }
  while (!(inportb(0x3DA) & 8)) {
  }
}

void Opl(std::uint8_t reg, std::uint8_t value) {
  outportb(0x388, reg);
  for (int i = 0; i < 6; ++i) inportb(0x388);
  outportb(0x389, value);
  for (int i = 0; i < 35; ++i) inportb(0x388);
}

void TimerTick() {
  Opl(0xA0, Note++);
  Opl(0xB0, 0x31);
  outportb(0x20, 0x20);
}

void BusyScreenMain() {
  OldTimer = getvect(8);
  setvect(8, handler_address(TimerTick));
  outportb(0x43, 0x36);
  outportb(0x40, kTickDivisor & 0xFF);
  outportb(0x40, kTickDivisor >> 8);
  for (std::uint16_t frame = 0;; ++frame) {
    WaitRetrace();
    for (std::uint16_t col = 0; col < 80; ++col) pokeb(0xB800, std::uint16_t(col * 2), std::uint8_t(frame + col));
    outportb(0x3C8, 1);
    outportb(0x3C9, std::uint8_t(frame & 63));
    outportb(0x3C9, 0);
    outportb(0x3C9, 0);
  }
}

void KeyWaitMain() {
  for (;;) {
    Regs r;
    int86(0x16, r);
  }
}

void RetraceWaitMain() {
  for (;;) WaitRetrace();
}

}  // namespace

const pc::Program BusyScreen{"BUSY", nullptr, BusyScreenMain};
const pc::Program KeyWait{"KEYWAIT", nullptr, KeyWaitMain};
const pc::Program RetraceWait{"RETRACE", nullptr, RetraceWaitMain};
