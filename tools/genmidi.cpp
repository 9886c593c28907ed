// The OPL2 General MIDI bank's builder.
//   genmidi extract WAD BANK.txt   writes the GENMIDI lump of a WAD as the bank's text
//   genmidi build BANK.txt BANK.bin  builds the binary bank the MIDI player embeds
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/asset_file.h"
#include "tools/genmidi_bank.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "extract" && std::string(argv[1]) != "build")) {
    std::fprintf(stderr, "usage: genmidi extract WAD BANK.txt | genmidi build BANK.txt BANK.bin\n");
    return 2;
  }
  try {
    std::string file = tools::read_file(argv[2]);
    std::vector<std::uint8_t> in(file.begin(), file.end());
    if (std::string(argv[1]) == "extract") {
      std::vector<std::uint8_t> lump = genmidi::lump_from_wad(in);
      std::string text = genmidi::to_text(lump);
      if (genmidi::from_text(text) != lump) throw std::runtime_error("the lump does not survive its text form");
      tools::write_file(argv[3], std::vector<std::uint8_t>(text.begin(), text.end()));
    } else {
      std::vector<std::uint8_t> bank = genmidi::from_text(std::string(in.begin(), in.end()));
      tools::write_file(argv[3], bank);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "genmidi: %s\n", e.what());
    return 1;
  }
  return 0;
}
