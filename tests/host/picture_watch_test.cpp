#include "host/core/picture_watch.h"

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
      {"a DAC entry while the frame is drawn, and back",
       [](pc::Machine& m) {
         m.wait_until(pc::vga_beam::frame_line_time(5, 200));
         m.out(0x3C8, 7);
         for (std::uint8_t level : {1, 2, 3}) m.out(0x3C9, level);
         m.wait_until(pc::vga_beam::frame_line_time(5, 300));
         m.out(0x3C8, 7);
         for (std::uint8_t level : {42, 42, 42}) m.out(0x3C9, level);
       },
       true},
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
    // frames 1-4: the DOS prompt is set up while the first is drawn, so its top lines
    // show the registers from before, and the second is new again; the others alike
    m.wait_until(pc::Vga::frame_end(4));
    c.change(m);
    m.wait_until(pc::Vga::frame_end(5));
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false, c.changed})) << c.what;
  }
}

// The phase counts only while something on screen blinks: the cursor, or a character
// with the blink attribute while blinking is on.
TEST(PictureWatch, BlinkPhaseCountsOnlyWhenSomethingBlinks) {
  // frame 2 is new too: the machine's start set registers in the middle of frame 1
  const std::vector<std::uint64_t> every16 = {1, 2, 17, 33, 49}, first = {1, 2};
  const struct {
    const char* what;
    std::function<void(pc::Machine&)> set_up;
    std::vector<std::uint64_t> changed;
  } cases[] = {
      {"the prompt's cursor", [](pc::Machine&) {}, every16},
      {"cursor off", [](pc::Machine& m) { m.out16(0x3D4, 0x200A); }, first},
      {"cursor off, a blinking character",
       [](pc::Machine& m) {
         m.out16(0x3D4, 0x200A);
         m.mem.at(0xB8000 + 161) = 0x87;
       },
       every16},
      {"cursor off, blink bit with blinking off (bright backgrounds)",
       [](pc::Machine& m) {
         m.out16(0x3D4, 0x200A);
         m.mem.at(0xB8000 + 161) = 0x87;
         m.in(0x3DA);
         m.out(0x3C0, 0x30);
         m.out(0x3C0, m.vga->attr.reg(0x10) & ~0x08);
       },
       first},
  };
  for (const auto& c : cases) {
    pc::Machine m;
    pc::assemble(m);
    c.set_up(m);
    host::PictureWatch watch;
    std::vector<std::uint64_t> changed;
    m.vga->on_frame = [&](std::uint64_t n) {
      if (watch.changed(m, n)) changed.push_back(n);
    };
    m.wait_until(pc::Vga::frame_end(50));
    EXPECT_EQ(changed, c.changed) << c.what;
  }
}

}  // namespace
