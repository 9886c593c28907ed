#include "runtime/delay.h"

#include "pc/pc.h"
#include "pc/program.h"

std::uint16_t DelayCount = 1;
const pc::StartValues kStart{DelayCount};

namespace {

// One pass of the delay loop: it reads the tick count, which takes this CPU a microsecond.
constexpr pc::Time kPassTime = pc::kMicrosecond;
constexpr int kMsPerTick = 55;

std::uint16_t Ticks() { return pc::peek(0x40, 0x6C); }

void Pass() { pc::compute(kPassTime); }

}  // namespace

void CalibrateDelay() {
  std::uint16_t start = Ticks();
  while (Ticks() == start) Pass();  // start at a tick's edge
  std::uint16_t edge = Ticks();
  std::uint32_t passes = 0;
  while (Ticks() == edge) {
    Pass();
    ++passes;
  }
  DelayCount = std::uint16_t(passes / kMsPerTick);
}

void Delay(std::uint16_t ms) {
  // ms times DelayCount passes, taken as the one stretch of CPU time they last
  pc::compute(pc::Time(ms) * DelayCount * kPassTime);
}
