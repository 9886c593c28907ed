// SIGINT (Ctrl-C), SIGTERM (kill, timeout) and SIGHUP (the terminal went away) end a
// run the way its other endings do: the machine's thread notices, stops the program,
// finishes every capture and exits with 128 + the signal's number. The handler only
// records the signal; a second one of the same kind acts as if none were caught. A
// signal ignored when the process started (nohup) stays ignored.
#pragma once

namespace host {

// At the start of every run: none caught yet.
void catch_stop_signals();
// The signal that asked the run to stop, or 0.
int stop_signal();

}  // namespace host
