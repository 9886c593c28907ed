// Loading and running a program: DOS builds its PSP with the command tail, the
// loader places the program's constant data in its memory image, and what is left
// of conventional memory becomes the pool that INT 21h function 48h hands out.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pc/types.h"

namespace pc {

class Machine;

// The start values of a file's globals, kept as they are when the process starts (their
// initialisers) and given back at the start of every run, as DOS reads a program's data
// afresh from its file each time it loads it:
//   std::uint16_t g_playing = 0;  ...  const pc::StartValues kStart{g_playing, ...};
class StartValues {
 public:
  template <typename... T>
  explicit StartValues(T&... globals) {
    static_assert((std::is_trivially_copyable_v<T> && ...), "only plain data has a start value");
    (keep(const_cast<void*>(static_cast<const volatile void*>(&globals)), sizeof(T)), ...);
  }

 private:
  static void keep(void* global, std::size_t size);
};

namespace detail {
struct HeldRead;
}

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
  detail::HeldRead* previous_held_;
};

struct Program {
  const char* name;    // as typed at the prompt, in capitals: "TEXTMENU"
  void (*load)();      // places the program's data with image_place(); may be null
  void (*main)();      // the program; returning from it is exit code 0
};

// Puts `n` bytes into the program's image; the copy starts at an offset whose value
// mod 16 is `phase`. Only from a Program's load().
FarPtr image_place(const void* data, std::size_t n, unsigned phase = 0);

// Loads and runs the program to its end, inside a Run of its own; returns its exit
// code. A HostStop or a MachineFault passes through to the caller.
int run_program(Machine& m, const Program& p);

}  // namespace pc
