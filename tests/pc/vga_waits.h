// The retrace waits the programs use, polling input status register 1.
#pragma once
#include "pc/machine.h"

namespace pc::test {

// Returns just after a vertical retrace has started.
inline void wait_retrace_start(Machine& m) {
  while (m.in(0x3DA) & 0x08) {
  }
  while (!(m.in(0x3DA) & 0x08)) {
  }
}

// Returns at the first displayed line after a vertical retrace.
inline void wait_first_line(Machine& m) {
  while (!(m.in(0x3DA) & 0x08)) {
  }
  while (m.in(0x3DA) & 0x01) {
  }
}

}  // namespace pc::test
