// Ending the program: exit procedures, the interrupt vectors the runtime took, the exit code.
#pragma once
#include <cstdint>

#include "pc/types.h"

// Exit procedures run last-added first, each once, when the program halts.
void AddExitProc(void (*proc)());
// Points vector n at a handler of the runtime; Halt gives the old one back.
void TakeVector(std::uint8_t n, pc::FarPtr handler);
// Runs the exit procedures that have not run yet.
void RunExitProcs();
// Forgets exit procedures and taken vectors (at runtime start).
void ResetExit();
// Runs the exit procedures, gives back the taken vectors and ends the program.
[[noreturn]] void Halt(int code);
