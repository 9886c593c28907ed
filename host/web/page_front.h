// The page's two ways to run a program: as the window does (the picture on the page,
// the sound through the browser, emulated time held to the browser's clock), and the
// headless front end itself for the page's scripted mode (host/front_ends.h), whose
// files go to the page's memory.
#pragma once
#include "host/core/options.h"
#include "pc/program.h"

namespace host {

// Returns the exit status, as the window's run does.
int run_page(const Options& o, const pc::Program& p);

}  // namespace host
