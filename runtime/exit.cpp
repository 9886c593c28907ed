/*
 * Keeps two fixed-size stacks, exit procedures and replaced interrupt vectors, which Halt unwinds
 * from the top before DOS ends the program. ResetExit empties both without running or restoring
 * anything, so it belongs before the first registration.
 */
#include "runtime/exit.h"

#include <stdexcept>

#include "pc/pc.h"
#include "pc/program.h"

namespace {

constexpr int kMaxExitProcs = 8;
constexpr int kMaxVectors = 4;

struct TakenVector {
  std::uint8_t n;
  pc::FarPtr old;
};

void (*ExitProcs[kMaxExitProcs])();
int ExitProcCount = 0;
TakenVector Taken[kMaxVectors];
int TakenCount = 0;
const pc::StartValues kStart{ExitProcs, ExitProcCount, Taken, TakenCount};

}  // namespace

void AddExitProc(void (*proc)()) {
  if (ExitProcCount < kMaxExitProcs) ExitProcs[ExitProcCount++] = proc;
}

void TakeVector(std::uint8_t n, pc::FarPtr handler) {
  // With no slot left to remember the old vector, the new handler is not installed either.
  if (TakenCount == kMaxVectors) return;
  Taken[TakenCount++] = TakenVector{n, pc::getvect(n)};
  pc::setvect(n, handler);
}

void RunExitProcs() {
  // each is taken off the list before it runs, so one that halts does not run again
  while (ExitProcCount > 0) ExitProcs[--ExitProcCount]();
}

void ResetExit() {
  ExitProcCount = 0;
  TakenCount = 0;
}

void Halt(int code) {
  RunExitProcs();
  // Newest first, so a vector taken twice ends up with the handler it had originally.
  while (TakenCount > 0) {
    const TakenVector& t = Taken[--TakenCount];
    pc::setvect(t.n, t.old);
  }
  pc::Regs r;
  r.ax = std::uint16_t(0x4C00 | std::uint8_t(code));  // DOS: end the program
  pc::int86(0x21, r);
  throw std::logic_error("no DOS to end the program");
}
