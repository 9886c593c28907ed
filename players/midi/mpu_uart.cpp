#include "players/midi/mpu_uart.h"

#include "pc/pc.h"
#include "pc/program.h"
#include "players/midi/timer_count.h"

namespace midi {

namespace {

constexpr std::uint8_t kBusy = 0x40;    // status: cannot take a byte now
constexpr std::uint8_t kNoData = 0x80;  // status: nothing to read
constexpr std::uint8_t kAck = 0xFE, kReset = 0xFF, kUartMode = 0x3F;
// How long a byte waits for room, in timer count units: 1 ms at the player's rate
// (mode 2), 0.5 ms in the BIOS's square wave mode. A byte leaves a full FIFO every
// 320 us, so only an interface that takes nothing any more makes a byte wait so long.
constexpr std::uint32_t kSendPatience = 1193;
// BIOS clock ticks (55 ms each) within which a command must be answered: between one
// and two ticks of waiting.
constexpr std::uint16_t kAnswerTicks = 2;

std::uint16_t g_port = 0x330;
bool g_present = false;
const pc::StartValues kStart{g_port, g_present};

// With interrupts off, the BIOS clock stands: the wait for room is measured on the
// timer's count, which runs down and reloads at each interrupt (the few units after a
// reload go uncounted, so the wait is never cut short).
bool WaitForRoom() {
  std::uint16_t last = midi::TimerCount();
  std::uint32_t waited = 0;
  while (pc::inportb(std::uint16_t(g_port + 1)) & kBusy) {
    std::uint16_t now = midi::TimerCount();
    waited += now <= last ? last - now : last;
    last = now;
    if (waited >= kSendPatience) return false;
  }
  return true;
}

// With interrupts on: waits for `bit` to clear until the BIOS clock has moved on kAnswerTicks.
bool AwaitStatusClear(std::uint8_t bit) {
  std::uint16_t start = pc::peek(0x40, 0x6C);
  do {
    if (!(pc::inportb(std::uint16_t(g_port + 1)) & bit)) return true;
  } while (std::uint16_t(pc::peek(0x40, 0x6C) - start) < kAnswerTicks);
  return false;
}

bool Command(std::uint8_t cmd) {
  if (!AwaitStatusClear(kBusy)) return false;
  pc::outportb(std::uint16_t(g_port + 1), cmd);
  while (AwaitStatusClear(kNoData))
    if (pc::inportb(g_port) == kAck) return true;
  return false;
}

void Send(std::uint8_t b) {
  if (g_present && WaitForRoom()) pc::outportb(g_port, b);
}

}  // namespace

void MpuReset(std::uint16_t port) {
  g_port = port;
  // An interface already in UART mode takes the first reset without an answer.
  g_present = Command(kReset) || Command(kReset);
  if (g_present) Command(kUartMode);
}

void MpuMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  Send(status);
  Send(data1);
  std::uint8_t type = status & 0xF0;
  if (type != 0xC0 && type != 0xD0) Send(data2);
}

void MpuSilence() {
  for (std::uint8_t ch = 0; ch < 16; ++ch) {
    MpuMessage(std::uint8_t(0xB0 | ch), 123, 0);
    MpuMessage(std::uint8_t(0xB0 | ch), 120, 0);
  }
}

}  // namespace midi
