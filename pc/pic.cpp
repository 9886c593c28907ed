#include "pc/pic.h"

namespace pc {

int Pic::deliverable() const {
  std::uint8_t ready = irr_ & std::uint8_t(~imr_);
  for (int irq = 0; irq < 8; ++irq) {
    if (isr_ & (1u << irq)) return -1;  // in service: this and every lower priority wait
    if (ready & (1u << irq)) return irq;
  }
  return -1;
}

int Pic::acknowledge() {
  int irq = deliverable();
  if (irq < 0) return -1;
  irr_ &= std::uint8_t(~(1u << irq));
  isr_ |= std::uint8_t(1u << irq);
  return kBaseVector + irq;
}

std::uint8_t Pic::in(std::uint16_t port, Time) {
  if (port == 0x21) return imr_;
  return read_isr_ ? isr_ : irr_;
}

void Pic::out(std::uint16_t port, std::uint8_t v, Time) {
  if (port == 0x21) {
    imr_ = v;
    return;
  }
  if ((v & 0x18) == 0x08) {  // OCW3: choose which register port 0x20 reads
    if (v & 0x02) read_isr_ = v & 0x01;
    return;
  }
  if ((v & 0x18) != 0) return;  // ICW1: the BIOS set the controller up already
  switch (v & 0xE0) {
    case 0x20:  // non-specific EOI: the highest priority in service
      for (int irq = 0; irq < 8; ++irq)
        if (isr_ & (1u << irq)) {
          isr_ &= std::uint8_t(~(1u << irq));
          break;
        }
      break;
    case 0x60:  // specific EOI
      isr_ &= std::uint8_t(~(1u << (v & 7)));
      break;
    default:
      break;
  }
}

}  // namespace pc
