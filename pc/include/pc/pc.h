// What a program includes to reach the PC, the way a DOS program includes <dos.h>:
// port I/O, software interrupts, the interrupt flag, interrupt vectors, far memory
// and handler addresses. It goes to the machine of the run under way.
#pragma once
#include <cstdint>

#include "pc/clock.h"
#include "pc/regs.h"
#include "pc/types.h"

namespace pc {

namespace detail {
extern Clock* run_clock;  // the clock of the run's machine (pc::Run)
std::uint8_t machine_in(std::uint16_t port);
}  // namespace detail

// A repeated read of a port whose value holds is answered by the run's clock, at its bus
// time; every other read goes to the machine.
inline std::uint8_t inportb(std::uint16_t port) {
  std::uint8_t value;
  if (Clock* c = detail::run_clock; c && c->answer(port, value)) return value;
  return detail::machine_in(port);
}
void outportb(std::uint16_t port, std::uint8_t v);
// A 16-bit OUT (index in the low byte, value in the high byte for the VGA's pairs).
void outport(std::uint16_t port, std::uint16_t v);

void int86(std::uint8_t n, Regs& r);
void disable();
void enable();

// Interrupt vector n, read and set through DOS (INT 21h functions 35h and 25h).
FarPtr getvect(std::uint8_t n);
void setvect(std::uint8_t n, FarPtr handler);

namespace detail {
// The megabyte of the run under way (set by pc::Run), so that memory calls stay inline.
extern std::uint8_t* run_memory;
[[noreturn]] void no_run();
inline std::uint8_t& byte_at(std::uint16_t seg, std::uint16_t off) {
  if (!run_memory) no_run();
  return run_memory[((std::uint32_t(seg) << 4) + off) & 0xFFFFF];
}
}  // namespace detail

inline std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) { return detail::byte_at(seg, off); }
inline void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { detail::byte_at(seg, off) = v; }
inline std::uint16_t peek(std::uint16_t seg, std::uint16_t off) {
  return std::uint16_t(peekb(seg, off) | peekb(seg, std::uint16_t(off + 1)) << 8);
}
inline void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t v) {
  pokeb(seg, off, std::uint8_t(v));
  pokeb(seg, std::uint16_t(off + 1), std::uint8_t(v >> 8));
}
// The bytes at seg:off as one run of memory. Offsets added to it do not wrap at the
// segment's end, so a program keeps inside its 64 KiB (as a frame buffer does).
inline std::uint8_t* MK_FP(std::uint16_t seg, std::uint16_t off) { return &detail::byte_at(seg, off); }

// The far address of one of the program's interrupt handlers (the same one each time).
FarPtr handler_address(void (*handler)());
// Calls the handler at `target` as an interrupt would (PUSHF; CALL FAR).
void call_handler(FarPtr target);

// One pass of a loop that polls only memory.
void spin();
// The program's own code runs for `t` without touching a port (a counted delay
// loop): the clock moves on and interrupts come in meanwhile.
void compute(Time t);

}  // namespace pc
