#include "pc/machine.h"

#include <algorithm>
#include <cstdio>

#include "pc/bios_data.h"
#include "pc/bios_timer.h"

namespace pc {

namespace {
constexpr int kMaxNesting = 64;
}  // namespace

void Machine::no_machine() { throw std::logic_error("no program run is under way"); }

Machine::Machine(Config cfg) : pit(sched, pic), cfg_(std::move(cfg)) {
  clock_.next_timer_ = &sched.known_next_time();
  clock_.accesses_ = &port_accesses;
  ports.map(0x20, 0x21, &pic, "pic");
  ports.map(0x40, 0x43, &pit, "pit");
  // Vectors nobody claims point at an IRET, as the BIOS leaves them.
  FarPtr iret = cpu.add_routine(kBiosSeg, [](Regs&) {});
  for (int n = 0; n < 256; ++n) set_vector(std::uint8_t(n), iret);
  install_bios_timer(*this);
}

Machine::~Machine() = default;

void Machine::set_vector(std::uint8_t n, FarPtr p) {
  mem.set_w(0, std::uint16_t(n * 4), p.off);
  mem.set_w(0, std::uint16_t(n * 4 + 2), p.seg);
}

std::uint8_t Machine::read(std::uint16_t port) {
  std::uint8_t v = ports.in(port, now());
  PortDevice* dev = ports.owner(port);
  // the host sets its pace before the run: up to its allowance no read needs to ask it
  clock_.hold(port, v, std::min(dev ? dev->read_holds_until(port, now()) : now(), pace ? paced_until_ : kNever));
  return v;
}

void Machine::run_timers_until(Time t) {
  clock_.drop_hold();  // a timer may change what a device reads
  for (;;) {
    Scheduler::Timer* next = sched.next();
    Time goal = std::min(next ? next->when : kNever, t);
    if (goal > now()) {
      if (!free_to(goal)) {
        Paced p = pace(goal);
        move_clock(std::clamp(p.reached, now(), goal));
        paced_until_ = p.free_until;
        for (const KeyChange& k : p.keys) take_key(k);
        // host input came in: the caller takes each interrupt it raises
        if (now() < goal) return;
      } else {
        move_clock(goal);
      }
    }
    if (!next || next->when > t) return;
    next->cancel();
    next->fire();
  }
}

void Machine::sti() {
  cpu.interrupts_enabled = true;
  deliver_interrupts();
}

void Machine::take_interrupts() {
  struct Taking {  // the loop up the stack takes what the handlers' IRETs leave
    bool& flag;
    bool was;
    ~Taking() { flag = was; }
  } taking{taking_, taking_};
  taking_ = true;
  while (cpu.interrupts_enabled && pic.pending()) {
    int vec = pic.acknowledge();
    Regs r;
    interrupt(std::uint8_t(vec), r);
  }
}

void Machine::interrupt(std::uint8_t n, Regs& r) { call_far(vector(n), r); }

void Machine::call_far(FarPtr target, Regs& r) {
  const Routine* routine = cpu.find(target);
  if (!routine) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "call to %04X:%04X, where no code lies", target.seg, target.off);
    throw MachineFault(msg);
  }
  if (depth_ >= kMaxNesting) throw MachineFault("interrupt handlers nested too deep");
  bool flag = cpu.interrupts_enabled;
  cpu.interrupts_enabled = false;
  ++depth_;
  {
    struct Leave {
      Machine& m;
      bool flag;
      ~Leave() {
        --m.depth_;
        m.cpu.interrupts_enabled = flag;  // IRET restores the flags
      }
    } leave{*this, flag};
    (*routine)(r);
  }
  // With the flag back on, a request that came during the call is taken before the
  // caller's next instruction, as after a real IRET.
  if (!taking_) deliver_interrupts();
}

void Machine::out16(std::uint16_t port, std::uint16_t value) {
  out(port, std::uint8_t(value));
  out(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

void Machine::wait_until(Time t) {
  // one event at a time, so that each interrupt is taken before the next event comes
  for (;;) {
    deliver_interrupts();
    Time next = sched.next_time();
    if (next > t) {
      if (now() >= t) return;
      next = t;
    }
    advance_to(next);
  }
}

void Machine::halt() {
  Time next = sched.next_time();
  if (next == kNever) throw MachineFault("the program waits for an event that never comes");
  advance_to(next);
  deliver_interrupts();
}

}  // namespace pc
