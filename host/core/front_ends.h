// The two ways to run a program: each returns the exit status.
#pragma once
#include "host/core/options.h"
#include "pc/program.h"

namespace host {

// No window and no sound device; emulated time runs as fast as the host allows.
int run_headless(const Options& o, const pc::Program& p);
// A window with sound, emulated time held to the host clock: the window module's
// (host/core/module.h), with SDL's libraries. The module takes the machine, the session and
// the rest of the run from the program, which hands them out (--export-dynamic).
int run_window(const Options& o, const pc::Program& p);

}  // namespace host

// The window module's one entry point: run_window.
extern "C" int dosintros_run_window(const host::Options* o, const pc::Program* p);
