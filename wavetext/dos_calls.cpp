/*
 * Loads registers for DOS interrupt 21h and calls it; the carry flag tells a new segment from an
 * error code.
 */
#include "wavetext/dos_calls.h"

#include "pc/pc.h"

std::uint16_t allocate_paragraphs(std::uint16_t paragraphs) {
  pc::Regs r;
  r.ax = 0x4800;
  r.bx = paragraphs;
  pc::int86(0x21, r);
  return r.carry ? 0 : r.ax;
}

void write_stdout(pc::FarPtr text, std::uint16_t length) {
  pc::Regs r;
  r.ax = 0x4000;
  r.bx = 1;
  r.cx = length;
  r.ds = text.seg;
  r.dx = text.off;
  pc::int86(0x21, r);
}
