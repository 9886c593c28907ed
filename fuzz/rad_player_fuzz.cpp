// AdPlug's RAD player behind our glue: any 64 KiB at the tune's segment is played or
// refused, for a few seconds of ticks, on the OPL2.
#include <cstddef>
#include <cstdint>

#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "players/rad/rad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  pc::Machine m;
  pc::Run run{m};  // the machine the program-facing calls go to
  pc::install_sound(m);
  constexpr std::uint16_t kTune = 0x3000;
  m.mem.write(pc::FarPtr{kTune, 0}, data, size);
  if (rad_init_player(kTune))
    for (int tick = 0; tick < 500; ++tick) rad_play_tick();
  rad_end_player();
  return 0;
}
