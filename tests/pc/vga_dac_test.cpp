/*
 * Drives the DAC model directly, with no machine around it. One test replays scripts of port
 * accesses in which a read carries the value it has to return; the other sets entries by call and
 * checks the colour that a pixel value ends up as.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pc/vga_dac.h"

namespace pc {
namespace {

struct Access {
  std::uint16_t port;
  int value;  // written, or (for reads) expected; -1 for a read that is not checked
  bool read = false;
};

struct DacCase {
  const char* what;
  std::vector<Access> script;
};

Access w(std::uint16_t port, int v) { return {port, v}; }
Access r(std::uint16_t port, int v) { return {port, v, true}; }

TEST(VgaDac, IndexAutoIncrementsAfterThreeComponents) {
  const DacCase cases[] = {
      {"writes move on to the next entry",
       {w(0x3C8, 10), w(0x3C9, 1), w(0x3C9, 2), w(0x3C9, 3), w(0x3C9, 4), w(0x3C9, 5), w(0x3C9, 6),
        w(0x3C7, 10), r(0x3C9, 1), r(0x3C9, 2), r(0x3C9, 3), r(0x3C9, 4), r(0x3C9, 5), r(0x3C9, 6)}},
      {"reads move on to the next entry and wrap at 255",
       {w(0x3C8, 255), w(0x3C9, 7), w(0x3C9, 8), w(0x3C9, 9), w(0x3C9, 11), w(0x3C9, 12), w(0x3C9, 13),
        w(0x3C7, 255), r(0x3C9, 7), r(0x3C9, 8), r(0x3C9, 9), r(0x3C9, 11), r(0x3C9, 12), r(0x3C9, 13)}},
      {"a new write index restarts the three components",
       {w(0x3C8, 4), w(0x3C9, 60), w(0x3C9, 61), w(0x3C8, 5), w(0x3C9, 1), w(0x3C9, 2), w(0x3C9, 3),
        w(0x3C7, 4), r(0x3C9, 0), r(0x3C9, 0), r(0x3C9, 0), r(0x3C9, 1), r(0x3C9, 2), r(0x3C9, 3)}},
      {"a new read index restarts the three components",
       {w(0x3C8, 1), w(0x3C9, 21), w(0x3C9, 22), w(0x3C9, 23), w(0x3C7, 1), r(0x3C9, 21), w(0x3C7, 1),
        r(0x3C9, 21), r(0x3C9, 22), r(0x3C9, 23)}},
      {"components keep 6 bits",
       {w(0x3C8, 2), w(0x3C9, 0xFF), w(0x3C9, 0x40), w(0x3C9, 0x3F), w(0x3C7, 2), r(0x3C9, 0x3F), r(0x3C9, 0),
        r(0x3C9, 0x3F)}},
      {"index and state registers",
       {w(0x3C8, 9), r(0x3C7, 0), r(0x3C8, 9), w(0x3C9, 0), w(0x3C9, 0), w(0x3C9, 0), r(0x3C8, 10),
        w(0x3C7, 30), r(0x3C7, 3), r(0x3C8, 31), w(0x3C6, 0x0F), r(0x3C6, 0x0F)}},
  };
  for (const DacCase& c : cases) {
    // Each script starts with a new DAC. The third one needs that: entry 4 gets only two of its
    // three components before the index moves, and has to read back as the untouched 0, 0, 0.
    VgaDac dac;
    int step = 0;
    for (const Access& a : c.script) {
      if (a.read)
        EXPECT_EQ(dac.in(a.port, 0), a.value) << c.what << ", step " << step;
      else
        dac.out(a.port, std::uint8_t(a.value), 0);
      ++step;
    }
  }
}

TEST(VgaDac, PixelColourGoesThroughPelMaskAndWidensTo8Bits) {
  VgaDac dac;
  // Components are 6 bits wide and come out as 8: 63 gives 255, and 32 gives 130, which is 32 * 4
  // + 32 / 16.
  dac.set_entry(0x25, {63, 32, 1});
  dac.set_entry(0x05, {0, 21, 42});
  EXPECT_EQ(dac.rgb8(0x25), (VgaDac::Entry{255, 130, 4}));
  // The mask is applied to the pixel before the lookup: 0x25 & 0x0F is 0x05, so the same pixel now
  // shows the other entry.
  dac.set_pel_mask(0x0F);
  EXPECT_EQ(dac.rgb8(0x25), (VgaDac::Entry{0, 85, 170}));
}

}  // namespace
}  // namespace pc
