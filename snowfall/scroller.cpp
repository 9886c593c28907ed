/*
 * Moves a buffer of dot colours, 158 columns of 8 rows, leftwards across video memory, adding one
 * font column per vertical retrace. RunScroller reads the glyph table for each new column and the
 * wave table for each dot, so GetFontPointer and MakeWaveTable have to run before it.
 */
#include "snowfall/scroller.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "pc/pc.h"
#include "pc/program.h"
#include "players/midi/midi.h"
#include "runtime/random.h"

std::int16_t WaveTable[256];
const float WaveAmplitude = 0.0f;
pc::FarPtr FontTable;
const std::uint8_t ScrollText[] =
    "\xA5"
    "Hi, i hope u look that demo an interesting! My Greetz to: ME =), Pask, Ormu, Vontrake, Sorel, Medrik & "
    "Pelted Ark!    Nu a Humbrex'a pust kolbasit ne po detski =)   ";
const std::uint16_t SparkleColours[4] = {12, 4, 12, 4};
std::uint16_t MusicOn;
const pc::StartValues kStart{WaveTable, FontTable, MusicOn};

namespace {

constexpr std::uint16_t kVideo = 0xA000;
constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kRetrace = 0x08;
constexpr int kSlots = 158;  // glyph columns on the screen, two pixels apart
constexpr int kRows = 8;
constexpr int kCentre = 70;

// A retrace already under way is waited out first, so each call returns at the start of a new one
// and two frames never share it.
void WaitRetraceStart() {
  while (pc::inportb(kInputStatus) & kRetrace) {
  }
  while (!(pc::inportb(kInputStatus) & kRetrace)) {
  }
}

// The slot's offset in the video window, in 16-bit arithmetic as the dots were placed.
std::uint16_t DotOffset(std::uint16_t phase, int c, int r) {
  std::uint16_t row = std::uint16_t(WaveTable[std::uint16_t(phase + c + 3 * r) % 255] + 2 * r);
  return std::uint16_t(row * 320 + 2 * c + WaveTable[std::uint16_t(c + r) % 255] - kCentre);
}

}  // namespace

void MakeWaveTable() {
  for (std::int32_t i = 0; i <= 255; ++i) {
    // The 256 entries span two full sine periods, so entry 255 matches entry 0 and indices taken
    // modulo 255 wrap without a jump.
    long double x = static_cast<long double>(4 * i) * std::numbers::pi_v<long double> / 255.0L;
    long rounded = std::lrint(std::sin(x) * static_cast<long double>(WaveAmplitude));  // ties to even
    WaveTable[i] = std::int16_t(std::uint16_t(rounded + kCentre));
  }
}

void GetFontPointer() {
  pc::Regs r;
  r.ax = 0x1130;  // video BIOS: character generator information
  r.bx = 0x0100;  // BH 1: the INT 43h table, 8x8 in graphics modes
  pc::int86(0x10, r);
  FontTable = pc::FarPtr{r.es, r.bp};
}

bool KeyWaiting() {
  pc::Regs r;
  r.ax = 0x0B00;  // DOS: standard input status
  pc::int86(0x21, r);
  return (r.al() & 0xFE) != 0;
}

void RunScroller() {
  std::uint8_t ScrollColumns[kSlots * kRows] = {};
  std::uint16_t DotPositions[kSlots * kRows] = {};
  std::uint8_t TextIndex = 1;
  std::uint16_t ScrollPhase = 0;
  while (true) {
    std::uint8_t ch = ScrollText[TextIndex];
    // The length byte is 165, so the index runs from 1 to 164 and then starts over.
    if (++TextIndex == ScrollText[0]) TextIndex = 1;
    for (int j = 0; j < 8; ++j) {
      // Columns are stored one after another, 8 bytes each, so moving the bytes down by 8 shifts
      // the picture one column left and frees the last column for the new glyph slice.
      std::memmove(ScrollColumns, ScrollColumns + kRows, sizeof ScrollColumns - kRows);
      for (int r = 0; r < kRows; ++r) {
        std::uint8_t g = pc::peekb(FontTable.seg, std::uint16_t(FontTable.off + ch * 8 + r));
        bool lit = (g << j) & 0x80;
        // The colour is drawn once, as the dot enters, and travels with it; 0 leaves the pixel
        // black.
        ScrollColumns[(kSlots - 1) * kRows + r] = lit ? std::uint8_t(SparkleColours[Random(4)]) : 0;
      }
      WaitRetraceStart();
      for (int c = 0; c < kSlots; ++c)
        for (int r = 0; r < kRows; ++r) {
          std::uint16_t& at = DotPositions[c * kRows + r];
          pc::pokeb(kVideo, at, 0);  // each dot is erased where it was, then drawn anew
          at = DotOffset(ScrollPhase, c, r);
          pc::pokeb(kVideo, at, ScrollColumns[c * kRows + r]);
        }
      ScrollPhase = std::uint16_t((std::int32_t(ScrollPhase) - 1) % 255);
    }
    // If MusicOn is not 1, only a waiting key ends the scene.
    if (MusicOn == 1 && MidiIsPlaying() == 0) return;
    if (KeyWaiting()) return;
  }
}
