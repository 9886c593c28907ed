/*
 * Forwards each DOS-style call to whichever Machine is current at that moment, so the calls keep
 * no state of their own.
 */
#include "pc/pc.h"

#include "pc/machine.h"

namespace pc {

std::uint8_t detail::machine_in(std::uint16_t port) { return Machine::current().in(port); }
void outportb(std::uint16_t port, std::uint8_t v) { Machine::current().out(port, v); }
void outport(std::uint16_t port, std::uint16_t v) { Machine::current().out16(port, v); }

void int86(std::uint8_t n, Regs& r) { Machine::current().interrupt(n, r); }
void disable() { Machine::current().cli(); }
void enable() { Machine::current().sti(); }

FarPtr getvect(std::uint8_t n) {
  Regs r;
  // AH = 35h asks DOS for a vector and AL names it: n = 8 gives AX = 3508h. The answer comes back
  // in ES:BX.
  r.ax = std::uint16_t(0x3500 | n);
  int86(0x21, r);
  return FarPtr{r.es, r.bx};
}

void setvect(std::uint8_t n, FarPtr handler) {
  Regs r;
  // AH = 25h sets vector AL to the handler at DS:DX.
  r.ax = std::uint16_t(0x2500 | n);
  r.ds = handler.seg;
  r.dx = handler.off;
  int86(0x21, r);
}

std::uint8_t* detail::run_memory = nullptr;
Clock* detail::run_clock = nullptr;
void detail::no_run() { throw std::logic_error("no program run is under way"); }

FarPtr handler_address(void (*handler)()) {
  Machine& m = Machine::current();
  // The wrapper drops the registers, since a handler takes none.
  return m.cpu.add_routine(m.dos.psp, [handler](Regs&) { handler(); }, reinterpret_cast<const void*>(handler));
}

void call_handler(FarPtr target) {
  // A throwaway set: what the handler leaves in it never reaches the caller.
  Regs r;
  Machine::current().call_far(target, r);
}

void spin() { Machine::current().spin(); }
void compute(Time t) { Machine::current().wait(t); }

}  // namespace pc
