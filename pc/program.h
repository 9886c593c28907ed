// Loading and running a program: DOS builds its PSP with the command tail, the
// loader places the program's constant data in its memory image, and what is left
// of conventional memory becomes the pool that INT 21h function 48h hands out.
#pragma once
#include <cstddef>

#include "pc/types.h"

namespace pc {

class Machine;

struct Program {
  const char* name;    // as typed at the prompt, in capitals: "TEXTMENU"
  void (*load)();      // places the program's data with image_place(); may be null
  void (*main)();      // the program; returning from it is exit code 0
};

// Puts `n` bytes into the program's image; the copy starts at an offset whose value
// mod 16 is `phase`. Only from a Program's load().
FarPtr image_place(const void* data, std::size_t n, unsigned phase = 0);

// Loads and runs the program to its end; returns its exit code. A HostStop or a
// MachineFault passes through to the caller.
int run_program(Machine& m, const Program& p);

}  // namespace pc
