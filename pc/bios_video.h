// The video BIOS: INT 10h (mode set, cursor, scrolling, teletype, font pointers)
// and the ROM fonts in the video ROM at segment 0xC000, with INT 43h and INT 1Fh
// pointing at the 8x8 graphics characters.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace pc {

class Machine;

constexpr FarPtr kRomFont8x16{0xC000, 0x1000};
constexpr FarPtr kRomFont8x14{0xC000, 0x2000};
constexpr FarPtr kRomFont8x8{0xC000, 0x2E00};

// Puts the fonts in ROM and installs INT 10h; needs m.vga. Leaves the VGA in mode 3.
void install_bios_video(Machine& m);

}  // namespace pc
