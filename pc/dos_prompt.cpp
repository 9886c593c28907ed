/*
 * Writes the prompt through BIOS video calls and waits for a key by comparing the BIOS keyboard
 * buffer's head and tail in memory.
 */
#include "pc/dos_prompt.h"

#include <string>
#include <string_view>

#include "pc/bios_data.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr std::string_view kPrompt = "C:\\>";

void type(Machine& m, std::string_view text) {
  for (char c : text) {
    Regs r;
    // Without the cast, a signed char 0x80 would widen to 0xFF80 and spoil the function number
    // 0x0E in AH.
    r.ax = std::uint16_t(0x0E00 | std::uint8_t(c));
    m.interrupt(0x10, r);
  }
}

}  // namespace

void show_dos_prompt(Machine& m) {
  Regs r;
  r.ax = 0x0003;
  m.interrupt(0x10, r);
  type(m, std::string(kPrompt) + m.config().program + m.config().command_tail + "\r\n");
}

void return_to_prompt(Machine& m) { type(m, std::string("\r\n") + std::string(kPrompt)); }

void wait_for_key_at_prompt(Machine& m, Time step) {
  auto byte = [&m](int offset) -> std::uint8_t& { return m.mem.b(bda::kSeg, std::uint16_t(offset)); };
  auto word = [&byte](int offset) { return byte(offset) | byte(offset + 1) << 8; };
  // Head equal to tail means an empty buffer, so the loop below runs until the two differ again.
  byte(bda::kBufferHead) = byte(bda::kBufferTail);
  byte(bda::kBufferHead + 1) = byte(bda::kBufferTail + 1);
  while (word(bda::kBufferHead) == word(bda::kBufferTail)) m.wait(step);
}

}  // namespace pc
