// The model the FM chip's synthesis is held to: the library core the chip was first
// built on (AdPlug's copy of the Nuked OPL3 core, in OPL2 mode, its one output), with
// the waveform enable bit of register 01h in front of it as the chip's port device
// applied it then (a waveform register reads as 0 while the bit is clear). Tests,
// benchmarks and fuzz harnesses only: no program links it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

struct _opl3_chip;

class Opl2Oracle {
 public:
  Opl2Oracle();
  ~Opl2Oracle();
  void write(std::uint8_t reg, std::uint8_t value);
  void generate(std::int16_t* out, std::size_t n);

 private:
  std::unique_ptr<_opl3_chip> chip_;
  bool waveforms_ = false;
  std::array<std::uint8_t, 0x16> wave_{};  // E0h-F5h as written
};
