#include "wavetext/dos_calls.h"

#include "pc/pc.h"

pc::FarPtr get_vector(std::uint8_t n) {
  pc::Regs r;
  r.ax = std::uint16_t(0x3500 | n);
  pc::int86(0x21, r);
  return pc::FarPtr{r.es, r.bx};
}

void set_vector(std::uint8_t n, pc::FarPtr handler) {
  pc::Regs r;
  r.ax = std::uint16_t(0x2500 | n);
  r.ds = handler.seg;
  r.dx = handler.off;
  pc::int86(0x21, r);
}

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
