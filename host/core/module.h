// The parts of the programs that bring big libraries with them (SDL for the window,
// FluidSynth, FFmpeg) are modules of ours, lib/dosintros/NAME.so beside the programs'
// bin/ folder in the build folder as where they are installed, loaded the first time
// a run needs one: a run that needs none maps none of their libraries.
#pragma once
#include <stdexcept>

namespace host {

struct ModuleError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The address of `symbol` in the module at `file` (the path from the programs' folder),
// loaded for the rest of the process. Throws ModuleError, saying that `what` ("the
// window module") cannot be loaded and why.
void* module_entry(const char* file, const char* symbol, const char* what);

}  // namespace host
