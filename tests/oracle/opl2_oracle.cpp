#include "tests/oracle/opl2_oracle.h"

extern "C" {
#include <adplug/nukedopl.h>
}

Opl2Oracle::Opl2Oracle() : chip_(std::make_unique<opl3_chip>()) {
  // Reset leaves the OPL3's NEW bit clear: an OPL2, both outputs alike. The rate
  // given is the chip's own, so the core's resampling is never used.
  OPL3_Reset(chip_.get(), 49716);
}

Opl2Oracle::~Opl2Oracle() = default;

void Opl2Oracle::write(std::uint8_t reg, std::uint8_t value) {
  if (reg == 0x01) {
    bool enabled = value & 0x20;
    if (enabled != waveforms_) {
      waveforms_ = enabled;
      for (std::size_t i = 0; i < wave_.size(); ++i) OPL3_WriteReg(chip_.get(), std::uint16_t(0xE0 + i), enabled ? wave_[i] : 0);
    }
    return;
  }
  if (reg >= 0xE0 && reg <= 0xF5) {
    wave_[reg - 0xE0] = value;
    if (!waveforms_) value = 0;
  }
  OPL3_WriteReg(chip_.get(), reg, value);
}

void Opl2Oracle::generate(std::int16_t* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    Bit16s s[2];
    OPL3_Generate(chip_.get(), s);
    out[i] = s[0];
  }
}
