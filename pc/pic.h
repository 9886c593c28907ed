// The 8259A interrupt controller (master): ports 0x20 and 0x21, IRQ 0-7 on INT 8-15.
#pragma once
#include <cstdint>

#include "pc/ports.h"

namespace pc {

class Pic : public PortDevice {
 public:
  static constexpr std::uint8_t kBaseVector = 0x08;

  // An edge on an IRQ line; a request already waiting is not counted twice.
  void raise(int irq) { irr_ |= std::uint8_t(1u << irq); }
  // The vector of the request the CPU would take now, or -1; taking it moves the
  // request into service, which holds back that IRQ and the lower ones until the EOI.
  int acknowledge();
  bool pending() const { return irr_ && deliverable() >= 0; }

  std::uint8_t in_service() const { return isr_; }
  std::uint8_t requests() const { return irr_; }
  std::uint8_t mask() const { return imr_; }

  std::uint8_t in(std::uint16_t port, Time now) override;
  void out(std::uint16_t port, std::uint8_t value, Time now) override;

 private:
  int deliverable() const;
  std::uint8_t irr_ = 0, isr_ = 0, imr_ = 0;
  bool read_isr_ = false;
};

}  // namespace pc
