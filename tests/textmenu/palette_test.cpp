/*
 * Checks the palette fades against an emulated VGA, counting frames and reading the colour
 * registers. The fixture fills all 256 entries with a known pattern and counts frames through
 * on_frame; tests then call SavePalette, FadeOut and FadeIn. FadeIn climbs towards what
 * SavePalette last stored, so saving has to come first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/program.h"
#include "pc/vga.h"
#include "runtime/palette.h"

namespace {

using Entry = pc::VgaDac::Entry;

class Fade : public ::testing::Test {
 protected:
  Fade() : vga(pc::install_vga(m)) {
    vga.on_frame = [this](std::uint64_t) { ++frames; };
    // Components stay within the DAC's 0 to 63; entry 200 becomes 8, 56, 55.
    for (int i = 0; i < 256; ++i)
      vga.dac.set_entry(i, Entry{std::uint8_t(i % 64), std::uint8_t((i * 7) % 64), std::uint8_t(63 - i % 64)});
    m.wait(3 * pc::kMillisecond);  // somewhere inside a frame's display
  }
  // Runs a fade and gives the retraces it took.
  int Frames(void (*fade)()) {
    frames = 0;
    fade();
    return frames;
  }
  // Members are built in this order, so the machine and its Run exist before install_vga is
  // called.
  pc::Machine m;
  pc::Run run{m};
  pc::Vga& vga;
  int frames = 0;
};

TEST_F(Fade, OutTakes64RetracesAndLeavesEntry0) {
  vga.dac.set_entry(0, Entry{10, 20, 30});
  EXPECT_EQ(Frames(FadeOut), 64);
  EXPECT_EQ(vga.dac.entry(0), (Entry{10, 20, 30}));
  for (int i = 1; i < 256; ++i) ASSERT_EQ(vga.dac.entry(i), (Entry{0, 0, 0})) << "entry " << i;
  EXPECT_EQ(Frames(FadeOut), 64) << "on black it still waits 64 retraces";
}

TEST_F(Fade, OneWholeStepPerFrame) {
  for (int i = 1; i < 256; ++i) vga.dac.set_entry(i, Entry{63, 63, 63});
  std::vector<int> shown;  // the red of entries 1 and 255 at each frame's end of display
  // Replaces the fixture's counter, so frames stands still in this test.
  vga.on_frame = [&](std::uint64_t) {
    EXPECT_EQ(vga.dac.entry(1), vga.dac.entry(255)) << "a pass ran across the frame's display";
    shown.push_back(vga.dac.entry(255)[0]);
  };
  FadeOut();
  ASSERT_EQ(shown.size(), 64u);
  // The first frame still shows 63 and the 64th shows 0.
  for (std::size_t f = 0; f < shown.size(); ++f) EXPECT_EQ(shown[f], 63 - int(f)) << "frame " << f;
}

TEST_F(Fade, InRestoresExactlyWhatWasSaved) {
  SavePalette();
  FadeOut();
  EXPECT_EQ(Frames(FadeIn), 64);
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(vga.dac.entry(i), (Entry{SavedPalette[i][0], SavedPalette[i][1], SavedPalette[i][2]})) << i;
  EXPECT_EQ(vga.dac.entry(200), (Entry{200 % 64, (200 * 7) % 64, 63 - 200 % 64}));
  EXPECT_EQ(Frames(FadeIn), 64) << "on the saved palette it still waits 64 retraces";
}

TEST_F(Fade, InOnlyRaisesComponents) {
  struct Case {
    Entry saved, now, after;
  } cases[] = {
      {{40, 40, 40}, {63, 0, 40}, {63, 40, 40}},  // red above its saved value stays
      {{63, 63, 63}, {0, 0, 0}, {63, 63, 63}},
      {{5, 0, 9}, {5, 63, 1}, {5, 63, 9}},
  };
  // The saved colours pass through the DAC because SavePalette reads them from there; only then
  // are the starting colours set.
  for (int k = 0; k < 3; ++k) vga.dac.set_entry(k, cases[k].saved);
  SavePalette();
  for (int k = 0; k < 3; ++k) vga.dac.set_entry(k, cases[k].now);
  FadeIn();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vga.dac.entry(k), cases[k].after) << "entry " << k;
}

}  // namespace
