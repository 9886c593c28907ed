/*
 * Spends both settle times before it returns, so callers can issue register writes back to back.
 */
#include "players/opl/opl_write.h"

#include "pc/pc.h"

namespace opl {

namespace {
// The value read is dropped; only the time the read takes matters.
void Settle(std::uint16_t port, int reads) {
  for (int i = 0; i < reads; ++i) pc::inportb(port);
}
}  // namespace

void Write(std::uint16_t port, std::uint8_t reg, std::uint8_t value) {
  pc::outportb(port, reg);
  Settle(port, kReadsAfterIndex);
  pc::outportb(std::uint16_t(port + 1), value);
  Settle(port, kReadsAfterValue);
}

}  // namespace opl
