// The crunched screen decoder: any stream, of any count, stays inside the text page.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/program.h"
#include "textmenu/expand_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 0x8000) return 0;
  pc::Machine m;
  pc::Run run{m};  // the machine the program-facing calls go to
  constexpr pc::FarPtr kStream{0x2000, 0}, kPage{0xB800, 0};
  m.mem.write(kStream, data + 2, size - 2);
  ExpandScreen(kStream, kPage, std::uint16_t(data[0] | data[1] << 8));
  return 0;
}
