#include "host/picture_watch.h"

#include <gtest/gtest.h>

#include <functional>

#include "pc/assemble.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// Each case changes one thing the picture is made of between two displayed frames.
TEST(PictureWatch, SeesEveryInputOfThePicture) {
  const struct {
    const char* what;
    std::function<void(pc::Machine&)> change;
    bool changed;
  } cases[] = {
      {"nothing", [](pc::Machine&) {}, false},
      {"a character", [](pc::Machine& m) { m.mem.at(0xB8000 + 1000) ^= 1; }, true},
      {"an attribute off the page", [](pc::Machine& m) { m.mem.at(0xB8000 + 0x7FFF) ^= 1; }, true},
      {"a DAC entry",
       [](pc::Machine& m) {
         m.out(0x3C8, 7);
         for (std::uint8_t level : {1, 2, 3}) m.out(0x3C9, level);
       },
       true},
      {"the start address", [](pc::Machine& m) { m.out16(0x3D4, 0x500D); }, true},
      {"the cursor", [](pc::Machine& m) { m.out16(0x3D4, 0x200A); }, true},
      {"a glyph", [](pc::Machine& m) { m.vga->font[65 * 32 + 3] ^= 0xFF; }, true},
      {"mode 13h memory while in text mode", [](pc::Machine& m) { m.mem.at(0xA0000) ^= 1; }, false},
  };
  for (const auto& c : cases) {
    pc::Machine m;
    pc::assemble(m);
    host::PictureWatch watch;
    std::vector<bool> seen;
    m.vga->on_frame = [&](std::uint64_t n) { seen.push_back(watch.changed(m, n)); };
    m.wait_until(pc::Vga::frame_end(3));  // frames 1-3: the first is new, the others alike
    c.change(m);
    m.wait_until(pc::Vga::frame_end(4));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, c.changed})) << c.what;
  }
}

TEST(PictureWatch, BlinkPhaseTurnsEverySixteenFrames) {
  pc::Machine m;
  pc::assemble(m);
  host::PictureWatch watch;
  std::vector<std::uint64_t> changed;
  m.vga->on_frame = [&](std::uint64_t n) {
    if (watch.changed(m, n)) changed.push_back(n);
  };
  m.wait_until(pc::Vga::frame_end(50));
  EXPECT_EQ(changed, (std::vector<std::uint64_t>{1, 17, 33, 49}));
}

}  // namespace
