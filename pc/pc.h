// What a program includes to reach the PC, the way a DOS program includes <dos.h>:
// port I/O, software interrupts, the interrupt flag, far memory and handler addresses.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace pc {

inline std::uint8_t inportb(std::uint16_t port) { return Machine::current().in(port); }
inline void outportb(std::uint16_t port, std::uint8_t v) { Machine::current().out(port, v); }
// A 16-bit OUT (index in the low byte, value in the high byte for the VGA's pairs).
inline void outport(std::uint16_t port, std::uint16_t v) { Machine::current().out16(port, v); }

inline void int86(std::uint8_t n, Regs& r) { Machine::current().interrupt(n, r); }
inline void disable() { Machine::current().cli(); }
inline void enable() { Machine::current().sti(); }

inline std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) { return Machine::current().mem.b(seg, off); }
inline void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t v) { Machine::current().mem.b(seg, off) = v; }
inline std::uint16_t peek(std::uint16_t seg, std::uint16_t off) { return Machine::current().mem.w(seg, off); }
inline void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t v) { Machine::current().mem.set_w(seg, off, v); }

// The far address of one of the program's interrupt handlers (the same one each time).
inline FarPtr handler_address(void (*handler)()) {
  Machine& m = Machine::current();
  return m.cpu.add_routine(m.dos.psp, [handler](Regs&) { handler(); }, reinterpret_cast<const void*>(handler));
}
// Calls the handler at `target` as an interrupt would (PUSHF; CALL FAR).
inline void call_handler(FarPtr target) {
  Regs r;
  Machine::current().call_far(target, r);
}

// One pass of a loop that polls only memory.
inline void spin() { Machine::current().spin(); }

}  // namespace pc
