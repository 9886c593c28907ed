// The virtual PC: memory, port bus, interrupts and one virtual clock, with the
// devices and firmware attached to them. A program runs on the machine's thread;
// time passes at port accesses and waits, and interrupts are taken there. Every
// access costs its bus time, always: a program that counts its reads counts time.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/host_contract.h"
#include "pc/memory.h"
#include "pc/midi_out.h"
#include "pc/opl_output.h"
#include "pc/pc.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/ports.h"
#include "pc/regs.h"
#include "pc/run.h"
#include "pc/scheduler.h"
#include "pc/types.h"

namespace pc {

class Vga;
class Keyboard;
class Opl2;
class Mpu401;
class Audio;

struct Config {
  std::string program = "PROGRAM";   // the name typed at the DOS prompt
  std::string command_tail;          // what followed the name, as DOS stores it
  std::uint32_t clock_hundredths = 0;  // time of day at start, 1/100 s since midnight
  unsigned free_memory_kb = 560;       // conventional memory DOS can hand out
  MidiOutPlug midi_out;                // what the MPU-401's MIDI OUT is plugged into
  unsigned sample_rate = 48000;
  FmConverter fm_converter = FmConverter::exact;  // the FM card's conversion to that rate
};

// The program called DOS's exit (INT 21h function 4Ch).
struct ProgramExit {
  int code;
};
// The host ended the run (time limit reached, window closed).
struct HostStop {
  int status;
};
// The program did something no PC survives (jumped to no code).
struct MachineFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What DOS keeps for the running program.
struct DosState {
  std::uint16_t psp = 0;           // program segment prefix
  std::uint32_t image_next = 0;    // linear address where the loader puts the next asset
  std::uint16_t pool_next = 0;     // first free paragraph of the allocation pool
  std::uint16_t pool_end = 0;      // first paragraph past the pool
  bool image_closed = false;
};

class Machine {
 public:
  explicit Machine(Config cfg = {});
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine of the run under way (pc::Run), which the program-facing calls
  // (pc/pc.h) go to; inline, as every port access of a program goes through it.
  static Machine& current() {
    if (!current_) no_machine();
    return *current_;
  }

  const Config& config() const { return cfg_; }
  Time now() const { return clock_.now(); }

  // --- buses as the CPU sees them; each access costs `port_cost` ---
  std::uint8_t in(std::uint16_t port) {
    ++port_accesses;
    pass(port_cost);
    if (clock_.holds(port, now())) return clock_.held_value_;
    return read(port);
  }
  void out(std::uint16_t port, std::uint8_t value) {
    ++port_accesses;
    pass(port_cost);
    clock_.drop_hold();  // a write may change what any port reads
    ports.out(port, value, now());
  }
  // A 16-bit OUT: low byte to `port`, high byte to `port + 1`.
  void out16(std::uint16_t port, std::uint16_t value);

  // --- interrupts ---
  void cli() { cpu.interrupts_enabled = false; }
  void sti();
  // INT n: calls the routine the vector table points at.
  void interrupt(std::uint8_t n, Regs& r);
  // PUSHF; CLI; CALL FAR: how a handler chains to the one it replaced.
  void call_far(FarPtr target, Regs& r);
  FarPtr vector(std::uint8_t n) { return mem.farptr(0, std::uint16_t(n * 4)); }
  void set_vector(std::uint8_t n, FarPtr p);
  // Takes every interrupt the controller has ready, if the flag allows.
  void deliver_interrupts() {
    if (pic.requests() && cpu.interrupts_enabled) take_interrupts();
  }

  // --- time ---
  // The CPU busy-waits (taking interrupts) until `t`.
  void wait_until(Time t);
  void wait(Time dt) { wait_until(now() + dt); }
  // One pass of a loop that only looks at memory: a little time passes and
  // pending interrupts come in.
  void spin() { pass(kLoopPass); }
  // The firmware's idle wait (the BIOS waiting for a key): nothing runs until the next
  // event, which no program can observe. Only firmware calls it.
  void halt();

  // --- program ---
  [[noreturn]] void exit(int code) { throw ProgramExit{code}; }

  Scheduler sched{clock_};
  Memory mem;
  PortBus ports;
  Cpu cpu;
  Pic pic;
  Pit pit;
  DosState dos;

  // Devices attached by assemble(); null until then (tests attach only what they need).
  Vga* vga = nullptr;
  Keyboard* keyboard = nullptr;
  Opl2* opl = nullptr;
  Mpu401* mpu = nullptr;
  Audio* audio = nullptr;
  std::vector<std::unique_ptr<Device>> owned;

  // Host hooks (pc/host_contract.h).
  PaceHook pace;
  StdoutHook on_stdout;
  // Where the keys `pace` brings go: the keyboard, once installed.
  std::function<void(KeyChange)> take_key = [](KeyChange) {};

  static constexpr Time port_cost = Clock::kBusCycle;
  // One pass of a short loop over memory on this CPU.
  static constexpr Time kLoopPass = kMicrosecond;
  // What a firmware service call takes besides the port accesses it makes: INT, the
  // BIOS's dispatch and IRET; DOS's dispatch on top (its console calls go on to the BIOS).
  static constexpr Time kBiosCallTime = 4 * kMicrosecond;
  static constexpr Time kDosCallTime = 8 * kMicrosecond;
  std::uint64_t port_accesses = 0;

 private:
  // The CPU works for `dt`: the clock moves on, every timer due by then fires and the
  // interrupts they raise come in. The common case (no timer due, inside the time the
  // host has allowed) is one addition and two compares.
  void pass(Time dt) {
    Time t = now() + dt;
    if (t < sched.next_time() && free_to(t)) move_clock(t);
    else run_timers_until(t);
    deliver_interrupts();
  }
  // Moves the clock to `t`, firing every timer due by then; stops short of `t` when
  // `pace` brings host input, which it takes there.
  void advance_to(Time t) {
    if (t < sched.next_time() && free_to(t)) move_clock(std::max(now(), t));
    else run_timers_until(t);
  }
  // Whether the clock may reach `t` without asking the host.
  bool free_to(Time t) const { return t < paced_until_ || !pace; }
  // Every move of the clock but a held read's (Clock::answer, which moves it as in() would).
  void move_clock(Time t) { clock_.now_ = t; }
  void run_timers_until(Time t);
  void take_interrupts();
  std::uint8_t read(std::uint16_t port);

  [[noreturn]] static void no_machine();
  friend class Run;
  static inline Machine* current_ = nullptr;

  Config cfg_;
  // The clock, with the last read while the device says it holds: a polling loop's
  // repeats are answered by in() and by pc::inportb, each at its bus time.
  Clock clock_;
  // The host's last `free_until`: the clock runs up to it without calling `pace`.
  Time paced_until_ = 0;
  int depth_ = 0;
  bool taking_ = false;  // take_interrupts() is running further up
};

}  // namespace pc
