// The two ways to run a program: each returns the exit status.
#pragma once
#include "host/options.h"
#include "pc/program.h"

namespace host {

// No window and no sound device; emulated time runs as fast as the host allows.
int run_headless(const Options& o, const pc::Program& p);
// A window with sound, emulated time held to the host clock.
int run_window(const Options& o, const pc::Program& p);

}  // namespace host
