// The asset builders' sources: the first byte chooses the builder, the rest is its
// source. Each builds or refuses with std::runtime_error; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "tools/art_screen.h"
#include "tools/caption_font.h"
#include "tools/genmidi_bank.h"
#include "tools/page_encoder.h"
#include "tools/rad_module.h"
#include "tools/screen_cruncher.h"
#include "tools/songbuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view source(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    switch (data[0] % 7) {
      case 0: tools::build_song(source); break;
      case 1: tools::build_rad_module(source); break;
      case 2: tools::crunch_screen(source); break;
      case 3: tools::encode_page(source); break;
      case 4: tools::build_art_screen(source); break;
      case 5: tools::build_caption_font(source); break;
      case 6: genmidi::from_text(std::string(source)); break;
    }
  } catch (const std::runtime_error&) {
  }
  return 0;
}
