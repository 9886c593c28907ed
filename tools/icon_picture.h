// A program's icon from its own picture: a part of a displayed frame, shown at 4:3 as the
// monitor shows it, fitted into a square and averaged down (in linear light, so that
// single bright pixels keep their share); what the square has over is transparent.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tools {

struct Crop {
  int x, y, width, height;
};

// `rgb` is width x height x 3 bytes of a frame the monitor stretches to 4:3. Returns
// size x size x 4 bytes (RGBA). Throws std::invalid_argument for a crop outside the frame.
std::vector<std::uint8_t> icon_picture(const std::vector<std::uint8_t>& rgb, int width, int height, Crop crop,
                                       int size);

}  // namespace tools
