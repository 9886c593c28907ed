// Pictures as PNG files: 8-bit RGB, no time or text chunks, so the same picture always
// gives the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// `rgb` holds width x height x 3 bytes. Throws std::runtime_error when the file
// cannot be written.
void write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace host
