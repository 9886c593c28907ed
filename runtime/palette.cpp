/*
 * Fades by stepping the VGA DAC itself: each step waits for a retrace, reads every entry it
 * handles back through the ports, moves its components by at most one and writes them again. No
 * copy of the running fade is kept, so whatever the DAC holds is the starting point. SavePalette
 * has to run before the palette is darkened, since FadeIn climbs towards SavedPalette.
 */
#include "runtime/palette.h"

#include "pc/pc.h"
#include "pc/program.h"

std::uint8_t SavedPalette[256][3];
const pc::StartValues kStart{SavedPalette};

namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kVerticalRetrace = 0x08;
constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;
// A DAC component has 6 bits, so even 63 is at 0 after 63 steps.
constexpr int kFadeSteps = 64;

// Returns at the very beginning of a vertical retrace, never inside one.
void WaitRetrace() {
  // Lets a retrace already under way end, or two quick steps could share one.
  while (pc::inportb(kInputStatus) & kVerticalRetrace) {
  }
  while (!(pc::inportb(kInputStatus) & kVerticalRetrace)) {
  }
}

void GetDacColor(std::uint8_t index, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) {
  pc::outportb(kDacReadIndex, index);
  red = pc::inportb(kDacData);
  green = pc::inportb(kDacData);
  blue = pc::inportb(kDacData);
}

void SetDacColor(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  pc::outportb(kDacWriteIndex, index);
  pc::outportb(kDacData, red);
  pc::outportb(kDacData, green);
  pc::outportb(kDacData, blue);
}

}  // namespace

void FadeOut() {
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetrace();
    // entry 0, the border and background black, is left alone
    for (int i = 1; i <= 255; ++i) {
      std::uint8_t c[3];
      GetDacColor(std::uint8_t(i), c[0], c[1], c[2]);
      for (std::uint8_t& v : c)
        if (v > 0) --v;
      SetDacColor(std::uint8_t(i), c[0], c[1], c[2]);
    }
  }
}

void SavePalette() {
  for (int i = 0; i <= 255; ++i)
    GetDacColor(std::uint8_t(i), SavedPalette[i][0], SavedPalette[i][1], SavedPalette[i][2]);
}

void FadeIn() {
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetrace();
    for (int i = 0; i <= 255; ++i) {
      std::uint8_t c[3];
      GetDacColor(std::uint8_t(i), c[0], c[1], c[2]);
      // Only raises: a component above its saved value stays as it is.
      for (int k = 0; k < 3; ++k)
        if (c[k] < SavedPalette[i][k]) ++c[k];
      SetDacColor(std::uint8_t(i), c[0], c[1], c[2]);
    }
  }
}
