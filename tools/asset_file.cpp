/*
 * Reads a source whole, passes it to a builder and writes the result, turning exceptions into a
 * message and an exit code: 2 for wrong usage, 1 for a failure.
 */
#include "tools/asset_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tools {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

int build_asset(int argc, char** argv, std::vector<std::uint8_t> (*build)(std::string_view)) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    // The build finishes before write_file opens the output, so a faulty source leaves the old
    // file alone. The string read lives until the statement ends, which keeps the builder's view
    // valid.
    write_file(argv[2], build(read_file(argv[1])));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
    return 1;
  }
  return 0;
}

}  // namespace tools
