// The OPL2 General MIDI bank's builder.
//   genmidi extract WAD BANK.txt   writes the GENMIDI lump of a WAD as the bank's text
//   genmidi build BANK.txt BANK.bin  builds the binary bank the MIDI player embeds
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/genmidi_bank.h"

namespace {

std::vector<std::uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const char* path, const void* data, std::size_t n) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(n));
  if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "extract" && std::string(argv[1]) != "build")) {
    std::fprintf(stderr, "usage: genmidi extract WAD BANK.txt | genmidi build BANK.txt BANK.bin\n");
    return 2;
  }
  try {
    std::vector<std::uint8_t> in = read_file(argv[2]);
    if (std::string(argv[1]) == "extract") {
      std::vector<std::uint8_t> lump = genmidi::lump_from_wad(in);
      std::string text = genmidi::to_text(lump);
      if (genmidi::from_text(text) != lump) throw std::runtime_error("the lump does not survive its text form");
      write_file(argv[3], text.data(), text.size());
    } else {
      std::vector<std::uint8_t> bank = genmidi::from_text(std::string(in.begin(), in.end()));
      write_file(argv[3], bank.data(), bank.size());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "genmidi: %s\n", e.what());
    return 1;
  }
  return 0;
}
