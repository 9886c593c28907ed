// Running a program, the host's side of pc/program.h: DOS builds its PSP with the
// command tail, the loader places the program's constant data in its memory image, and
// what is left of conventional memory becomes the pool that INT 21h function 48h hands
// out.
#pragma once
#include <cstdint>

#include "pc/program.h"

namespace pc {

class Machine;
class Clock;

// One run of a program on `m`. For as long as it lasts the program-facing calls
// (pc/pc.h) go to `m`, and every global kept by a StartValues begins at its start
// value. run_program holds one; a test that calls a program's procedures itself holds
// its own. A run on another machine cannot begin inside it.
class Run {
 public:
  explicit Run(Machine& m);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

 private:
  Machine* previous_;
  std::uint8_t* previous_memory_;
  Clock* previous_clock_;
};

// Loads and runs the program to its end, inside a Run of its own; returns its exit
// code. A HostStop or a MachineFault passes through to the caller.
int run_program(Machine& m, const Program& p);

}  // namespace pc
