// What a program gives the PC to be loaded: its name, its load step, which places its
// constant data in its memory image, and its main; and the start values of its globals.
// Running it is the host's (pc/run.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "pc/types.h"

namespace pc {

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

struct Program {
  const char* name;    // as typed at the prompt, in capitals: "TEXTMENU"
  void (*load)();      // places the program's data with image_place(); may be null
  void (*main)();      // the program; returning from it is exit code 0
};

// Puts `n` bytes into the program's image; the copy starts at an offset whose value
// mod 16 is `phase`. Only from a Program's load().
FarPtr image_place(const void* data, std::size_t n, unsigned phase = 0);

}  // namespace pc
