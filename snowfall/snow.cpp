/*
 * Runs the falling snow scene with the screen itself as the collision map. RunSnowfall scatters
 * the flakes, paints the ledge, then repeats draw, wait and move until a key or the end of the
 * music stops it. MoveFlakes keeps the position each flake leaves, so that DrawFlakes can erase
 * it. A flake that meets something solid goes to LandFlake, and the grain left there blocks later
 * ones.
 */
#include "snowfall/snow.h"

#include "pc/pc.h"
#include "pc/program.h"
#include "players/midi/midi.h"
#include "runtime/args.h"
#include "runtime/delay.h"
#include "runtime/random.h"
#include "snowfall/scroller.h"

Flake Flakes[kFlakes];
const std::int16_t DriftTable[10] = {1, 0, -1, 0, 0, 1, 1, 0, 0, 0};
const pc::StartValues kStart{Flakes};

namespace {

constexpr std::uint16_t kVideo = 0xA000;
constexpr std::uint16_t kKeyboardPort = 0x60;
constexpr std::uint8_t kEscMake = 0x01;
constexpr std::uint8_t kBackground = 0, kLedge = 4, kGrain = 15, kFalling = 30;
constexpr std::int16_t kBottom = 200;

Flake& FlakeNumber(int n) { return Flakes[n - 1]; }

}  // namespace

void PutPixel(std::int16_t Row, std::int16_t Col, std::uint8_t Colour) {
  pc::pokeb(kVideo, std::uint16_t(Row * 320 + Col), Colour);
}

bool IsBlocked(std::int16_t Row, std::int16_t Col) {
  std::uint8_t pixel = pc::peekb(kVideo, std::uint16_t(Row * 320 + Col));
  return pixel != kBackground && pixel != kFalling;
}

void InitFlakes() {
  Randomize();
  for (int n = 1; n <= kFlakes; ++n) {
    FlakeNumber(n).Row = std::int16_t(Random(200) + 1);
    FlakeNumber(n).Col = std::int16_t(Random(320) + 1);
  }
}

void MoveFlakes() {
  Randomize();  // from the clock again at every move
  for (int n = 1; n <= kFlakes; ++n) {
    Flake& f = FlakeNumber(n);
    f.OldRow = f.Row;
    f.OldCol = f.Col;
    f.Row = std::int16_t(f.Row + Random(2) + 1);
    f.Col = std::int16_t(f.Col + DriftTable[Random(10)]);
  }
}

void LandFlake(int n) {
  Flake& f = FlakeNumber(n);
  // OldCol is the column before the drift: a flake stopped at row 150 that came from column 119
  // settles at row 149, column 119.
  PutPixel(std::int16_t(f.Row - 1), f.OldCol, kGrain);  // not tested: it may land on the ledge or a grain
  // Nothing is drawn at row 2; the next move takes it as the old row, and the flake shows again
  // from row 3 or 4.
  f.Row = 2;
  f.Col = std::int16_t(Random(320) + 1);
}

void DrawFlakes() {
  for (int n = 1; n <= kFlakes; ++n) {
    Flake& f = FlakeNumber(n);
    // below the screen the test turns round: a flake there lands on the background
    if (f.Row == kBottom || (f.Row < kBottom) == IsBlocked(f.Row, f.Col)) {
      LandFlake(n);
    } else {
      PutPixel(f.Row, f.Col, kFalling);  // painted before its old pixel is erased
      PutPixel(f.OldRow, f.OldCol, kBackground);
    }
  }
}

void RunSnowfall() {
  InitFlakes();
  for (std::int16_t col = 100; col <= 200; ++col) PutPixel(150, col, kLedge);
  while (true) {
    DrawFlakes();
    Delay(FirstArgument().empty() ? 100 : 1000);
    MoveFlakes();
    if (pc::inportb(kKeyboardPort) == kEscMake) return;
    // MusicOn keeps a run without sound from ending at once, when no song plays.
    if (MidiIsPlaying() == 0 && MusicOn == 1) return;
  }
}
