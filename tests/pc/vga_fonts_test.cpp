/*
 * Rebuilds each ROM font from the system's console fonts with the converter program and compares
 * the result byte for byte with the copy in the assets directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scratch_path.h"

namespace {

std::vector<char> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RomFonts, RebuildFromTheConsoleFonts) {
  struct Case {
    const char* console_font;
    const char* built;
  } cases[] = {
      {"FullCyrSlav-VGA8", "font8x8.bin"}, {"Uni2-VGA14", "font8x14.bin"}, {"FullCyrSlav-VGA16", "font8x16.bin"}};
  for (const Case& c : cases) {
    std::string out = ScratchPath(c.built);
    std::string cmd = std::string(FONTCONV) + " /usr/share/consolefonts/" + c.console_font + ".psf.gz " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<char> built = read_all(std::string(ASSETS_DIR) + "/" + c.built);
    // A file that cannot be opened reads as empty, and two empty files would compare equal, so the
    // stored font has to have content first.
    ASSERT_FALSE(built.empty()) << c.built;
    EXPECT_TRUE(read_all(out) == built) << c.built << " differs from its rebuild";
    std::remove(out.c_str());
  }
}

}  // namespace
