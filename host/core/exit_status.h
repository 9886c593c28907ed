// The front ends' exit statuses besides the program's own exit code.
#pragma once

namespace host {

constexpr int kStatusHostError = 1;  // the host could not run it, or a file could not be written
constexpr int kStatusUsage = 2;      // a bad option: nothing was run
constexpr int kStatusFault = 3;      // the program crashed the machine
constexpr int kStatusUntil = 124;    // --until ended the run
// A stop signal ended the run (130 SIGINT, 143 SIGTERM, 129 SIGHUP), as a shell reports it.
constexpr int signal_status(int signal) { return 128 + signal; }

}  // namespace host
