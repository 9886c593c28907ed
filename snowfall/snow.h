// The second scene: 300 flakes fall over a black screen, drift, and settle as white
// grains on a red ledge and on earlier snow. Video memory is the collision map.
#pragma once
#include <cstdint>

struct Flake {
  std::int16_t Row, Col, OldRow, OldCol;
};

constexpr int kFlakes = 300;
// Flake n (1-300) is Flakes[n - 1].
extern Flake Flakes[kFlakes];
// Sideways steps, one picked at random each move: right 3 in 10, left 1 in 10.
extern const std::int16_t DriftTable[10];

// Pixels are addressed row first; the offset wraps at 64 KiB, columns run on into the
// next row.
void PutPixel(std::int16_t Row, std::int16_t Col, std::uint8_t Colour);
// Solid: anything but the background (0) and a falling flake (30).
bool IsBlocked(std::int16_t Row, std::int16_t Col);
void InitFlakes();
void MoveFlakes();
// Leaves flake n's grain above where it was blocked and starts it again at the top.
void LandFlake(int n);
// One frame's pass: each flake, in order, lands where it is blocked or is drawn.
void DrawFlakes();
// Snows until Esc shows on the keyboard port or the song has ended.
void RunSnowfall();
