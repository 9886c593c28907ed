// Reading an asset's source and writing its built form, for the asset builders' mains.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The whole file; throws std::runtime_error when it cannot be read.
std::string read_file(const std::string& path);
// Throws std::runtime_error when it cannot be written; the file under `path` is then
// as it was (a device or a pipe is written as it is).
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
// A builder's main: reads argv[1], turns it into bytes with `build`, writes argv[2].
int build_asset(int argc, char** argv, std::vector<std::uint8_t> (*build)(std::string_view));

}  // namespace tools
