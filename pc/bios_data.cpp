#include "pc/bios_data.h"

#include <algorithm>

#include "pc/machine.h"
#include "pc/pit.h"

namespace pc {

namespace {
// a floppy drive, a coprocessor, 80x25 colour display
constexpr std::uint16_t kEquipmentWord = 0x0023;
constexpr std::uint16_t kBuffer = 0x1E, kBufferWords = 16;
constexpr std::uint8_t kEnhancedKeyboard = 0x10;
}  // namespace

void init_bios_data(Machine& m) {
  Memory& mem = m.mem;
  mem.set_w(bda::kSeg, bda::kEquipment, kEquipmentWord);
  mem.set_w(bda::kSeg, bda::kMemoryKb, 640);
  mem.b(bda::kSeg, bda::kShiftFlags) = 0;
  mem.b(bda::kSeg, bda::kShiftHeld) = 0;
  mem.set_w(bda::kSeg, bda::kBufferHead, kBuffer);
  mem.set_w(bda::kSeg, bda::kBufferTail, kBuffer);
  mem.set_w(bda::kSeg, bda::kBufferStart, kBuffer);
  mem.set_w(bda::kSeg, bda::kBufferEnd, kBuffer + 2 * kBufferWords);
  mem.b(bda::kSeg, bda::kKeyboardMode) = kEnhancedKeyboard;
  mem.b(bda::kSeg, bda::kBreak) = 0;
  // one tick is 65536 input clocks of the timer; the day's last tick is the latest
  std::uint64_t hundredths = m.config().clock_hundredths;
  std::uint64_t ticks = std::min<std::uint64_t>(hundredths * Pit::kInputHz / (65536 * 100), bda::kTicksPerDay - 1);
  mem.set_d(bda::kSeg, bda::kTicks, std::uint32_t(ticks));
}

}  // namespace pc
