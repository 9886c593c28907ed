/*
 * Finds the PSP through DOS and copies one word of its command tail: the 8 bytes " abc def" give
 * "abc".
 */
#include "runtime/args.h"

#include "pc/pc.h"

std::string FirstArgument() {
  pc::Regs r;
  r.ax = 0x6200;  // DOS: get the PSP
  pc::int86(0x21, r);
  std::uint16_t psp = r.bx;
  // The length byte bounds both loops, so an empty or all-blank tail ends them with an empty
  // string.
  std::uint8_t length = pc::peekb(psp, 0x80);
  auto at = [psp](unsigned i) { return pc::peekb(psp, std::uint16_t(0x81 + i)); };
  unsigned i = 0;
  while (i < length && at(i) <= ' ') ++i;
  std::string arg;
  while (i < length && at(i) > ' ') arg += char(at(i++));
  return arg;
}
