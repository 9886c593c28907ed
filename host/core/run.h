// The front end every program's main() hands over to: `PROGRAM [OPTIONS] [--] [DOS
// ARGUMENTS...]`, in a window with sound, or headless with --headless.
#pragma once
#include "host/core/options.h"
#include "pc/program.h"

namespace host {

// Returns the exit status: the program's exit code, 124 at --until, 2 for a bad
// option, 3 for a machine fault. `about` is what --help says of the program.
int run(int argc, char** argv, const pc::Program& program, const About& about = {});

}  // namespace host
