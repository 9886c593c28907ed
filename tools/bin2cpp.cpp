// Turns a binary asset into a C++ source that defines its bytes and size.
#include <cstdio>
#include <string>
#include <vector>

#include "text/asset_file.h"

// Writes the bytes as decimal numbers, 24 to a row, so the input bytes 41 0A become "65,10,".
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bin2cpp INPUT SYMBOL OUTPUT.cpp\n");
    return 2;
  }
  try {
    std::string in = tools::read_file(argv[1]);
    // The extern declarations come first because a const object at namespace scope is otherwise
    // private to its own source file.
    std::string out = "extern const unsigned char " + std::string(argv[2]) + "[];\nextern const unsigned " +
                      argv[2] + "_size;\nalignas(16) const unsigned char " + argv[2] + "[] = {";
    for (std::size_t i = 0; i < in.size(); ++i)
      out += (i % 24 ? "" : "\n") + std::to_string(static_cast<unsigned char>(in[i])) + ",";
    // An array needs at least one element; the size written below is still 0.
    if (in.empty()) out += "0";
    out += "\n};\nconst unsigned " + std::string(argv[2]) + "_size = " + std::to_string(in.size()) + ";\n";
    tools::write_file(argv[3], std::vector<std::uint8_t>(out.begin(), out.end()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bin2cpp: %s\n", e.what());
    return 1;
  }
  return 0;
}
