/*
 * Checks the timing of the VGA's input status register, then the attribute and CRTC registers that
 * programs reach through ports. The first tests call the beam functions with computed times and
 * need no machine: status_at gives a value and the time until which it holds, and StatusScan has
 * to agree with it. The later ones run a machine, where each port access costs virtual time.
 */
#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/vga.h"
#include "vga_waits.h"

namespace pc {
namespace {

using namespace vga_beam;

TEST(VgaStatus, RetraceAndDisplayEnableAtTheirLines) {
  struct Case {
    std::uint64_t frame;
    std::int64_t line, dot;
    std::uint8_t status;
  } cases[] = {
      {1, 0, 0, 0x00},     {1, 0, 639, 0x00},   {1, 0, 640, 0x01},   {1, 0, 799, 0x01},
      {1, 1, 0, 0x00},     {1, 399, 639, 0x00}, {1, 399, 640, 0x01}, {1, 400, 0, 0x01},
      {1, 400, 300, 0x01}, {1, 411, 799, 0x01}, {1, 412, 0, 0x09},   {1, 413, 799, 0x09},
      {1, 414, 0, 0x01},   {1, 448, 799, 0x01}, {2, 0, 0, 0x00},     {70087, 412, 5, 0x09},
  };
  for (const Case& c : cases) {
    Time t = dot_time((std::int64_t(c.frame - 1) * kLinesPerFrame + c.line) * kDotsPerLine + c.dot);
    EXPECT_EQ(status_at(t).value, c.status) << "frame " << c.frame << " line " << c.line << " dot " << c.dot;
    EXPECT_EQ(status_at(t + dot_time(1) - 1).value, c.status) << "to the end of the dot";
  }
}

TEST(VgaStatus, BeamRunsOnTheDotClock) {
  // The last value is about thirty days of lines. Its first factor is 64 bits wide so that the
  // whole product is; in plain int it would overflow.
  for (std::int64_t line : {std::int64_t(1), std::int64_t(449), std::int64_t(1007), std::int64_t(449) * 70 * 3600 * 24 * 30}) {
    EXPECT_EQ(line_time(line), period_time(line * kDotsPerLine, kDotClock)) << "line " << line;
    EXPECT_EQ(dot_at(line_time(line)), line * kDotsPerLine);
    EXPECT_EQ(dot_at(line_time(line) - 1), line * kDotsPerLine - 1);
  }
}

TEST(VgaStatus, NextChangeIsTheFirstInstantWithAnotherValue) {
  for (std::int64_t line : {0, 1, 398, 399, 400, 411, 412, 413, 414, 448, 449 * 1000 + 412}) {
    for (std::int64_t dot : {0, 639, 640, 799}) {
      Time t = dot_time(line * kDotsPerLine + dot);
      Time change = status_at(t).until;
      EXPECT_NE(status_at(change).value, status_at(t).value) << "line " << line << " dot " << dot;
      EXPECT_EQ(status_at(change - 1).value, status_at(t).value) << "line " << line << " dot " << dot;
    }
  }
}

// The scan a device keeps gives what status_at gives, whatever the steps between reads:
// a polling loop's, a frame's, one dot past a change, and back.
TEST(VgaStatus, TheScanFollowsAnyReadsAsTheBeamDoes) {
  const struct {
    const char* what;
    Time step;
  } cases[] = {
      {"a bus cycle", kMicrosecond}, {"a dot", dot_time(1)}, {"half a line", line_time(1) / 2 + 3},
      {"a frame and a dot", frame_line_time(2, 0) + dot_time(1)}, {"back a line", -line_time(1)},
  };
  for (const auto& c : cases) {
    StatusScan scan;
    // Frame 200 starts 199 * 449 = 89351 lines in, so 40000 steps of one line back stay well after
    // time 0.
    Time t = frame_line_time(200, 0);
    for (int i = 0; i < 40000; ++i, t += c.step) {  // two frames at least
      Status want = status_at(t), got = scan.at(t);
      ASSERT_EQ(got.value, want.value) << c.what << ", read " << i;
      ASSERT_EQ(got.until, want.until) << c.what << ", read " << i;
      Time change = want.until;
      // This read lies ahead of t, so with a small step the next read takes the scan back again.
      ASSERT_EQ(scan.at(change).value, status_at(change).value) << c.what << ", at the change after read " << i;
    }
  }
}

TEST(VgaStatus, PollingLoopsSeeTheEdgeWithinABusCycle) {
  Machine m;
  install_vga(m);
  m.wait(5 * kMillisecond);
  std::uint64_t accesses = m.port_accesses;
  Time start = m.now();
  test::wait_retrace_start(m);
  Time retrace = frame_line_time(1, kRetraceStart);
  EXPECT_GE(m.now(), retrace);
  EXPECT_LE(m.now(), retrace + m.port_cost);
  test::wait_first_line(m);
  EXPECT_GE(m.now(), frame_line_time(2, 0));
  EXPECT_LE(m.now(), frame_line_time(2, 0) + m.port_cost);
  // every read of the loops was a bus cycle
  EXPECT_EQ(m.now() - start, Time(m.port_accesses - accesses) * m.port_cost);
}

TEST(VgaStatus, ReadingStatusResetsTheAttributeFlipFlop) {
  Machine m;
  Vga& v = install_vga(m);
  // Port 0x3C0 takes an index and a value in turn. This read makes the next write an index,
  // whatever came before.
  m.in(0x3DA);
  m.out(0x3C0, 0x01);  // index 1 with the palette open for writing...
  m.in(0x3DA);         // ...abandoned
  m.out(0x3C0, 0x02);  // so this is an index again
  m.out(0x3C0, 0x3F);  // and this the value of register 2
  // An index with bit 5 set hands the palette back to the display; without it video_enabled()
  // would stay false.
  m.out(0x3C0, 0x20);
  EXPECT_EQ(v.attr.reg(0x01), 0x01);
  EXPECT_EQ(v.attr.reg(0x02), 0x3F);
  EXPECT_TRUE(v.attr.video_enabled());
}

TEST(VgaCrtc, SixteenBitWritesAndReadModifyWrite) {
  Machine m;
  Vga& v = install_vga(m);
  struct Case {
    std::uint8_t index, value, reads_back;
  } cases[] = {
      {0x0C, 0x12, 0x12}, {0x0D, 0x34, 0x34}, {0x08, 0x0E, 0x0E}, {0x18, 0x7C, 0x7C},
      {0x0A, 0x26, 0x26}, {0x13, 0x50, 0x50}, {0x09, 0x0F, 0x0F},
      {0x07, 0x00, 0x0F},  // registers 0-7 are write-protected after a mode set but for line compare bit 8
      {0x06, 0x00, 0xBF},
  };
  for (const Case& c : cases) {
    // The low byte goes to the index port and the high byte to the data port: register 0x0D with
    // 0x34 is the word 0x340D.
    m.out16(0x3D4, std::uint16_t(c.index | c.value << 8));
    m.out(0x3D4, c.index);
    EXPECT_EQ(m.in(0x3D5), c.reads_back) << "register " << int(c.index);
  }
  EXPECT_EQ(v.crtc.start_address(), 0x1234);
  m.out(0x3D4, 0x11);
  // Bit 7 of register 0x11 is the protection, and 0x0E has it clear, so the next write to register
  // 7 changes all its bits.
  m.out(0x3D5, 0x0E);  // protection off
  m.out16(0x3D4, 0x0007);
  EXPECT_EQ(v.crtc.reg(0x07), 0x00);
}

}  // namespace
}  // namespace pc
