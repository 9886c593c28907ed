#include "runtime/exit.h"

#include "pc/pc.h"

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

pc::FarPtr GetVector(std::uint8_t n) {
  pc::Regs r;
  r.ax = std::uint16_t(0x3500 | n);  // DOS: get interrupt vector
  pc::int86(0x21, r);
  return pc::FarPtr{r.es, r.bx};
}

void SetVector(std::uint8_t n, pc::FarPtr p) {
  pc::Regs r;
  r.ax = std::uint16_t(0x2500 | n);  // DOS: set interrupt vector
  r.ds = p.seg;
  r.dx = p.off;
  pc::int86(0x21, r);
}

}  // namespace

void AddExitProc(void (*proc)()) {
  if (ExitProcCount < kMaxExitProcs) ExitProcs[ExitProcCount++] = proc;
}

void TakeVector(std::uint8_t n, pc::FarPtr handler) {
  if (TakenCount == kMaxVectors) return;
  Taken[TakenCount++] = TakenVector{n, GetVector(n)};
  SetVector(n, handler);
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
  while (TakenCount > 0) {
    const TakenVector& t = Taken[--TakenCount];
    SetVector(t.n, t.old);
  }
  pc::Machine::current().exit(code);
}
