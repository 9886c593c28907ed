#include "host/core/stop_signals.h"

#include <signal.h>

#include <initializer_list>

namespace host {

namespace {

volatile sig_atomic_t caught = 0;

void record(int signal) { caught = signal; }

}  // namespace

void catch_stop_signals() {
  caught = 0;  // a run starts with none, whatever stopped the one before it
  struct sigaction a {};
  a.sa_handler = record;
  sigemptyset(&a.sa_mask);
  a.sa_flags = SA_RESETHAND;  // a second Ctrl-C ends the process at once
  for (int s : {SIGINT, SIGTERM, SIGHUP}) {
    // one that was ignored when we started (nohup, a background job) stays ignored
    struct sigaction before {};
    sigaction(s, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(s, &a, nullptr);
  }
}

int stop_signal() { return caught; }

}  // namespace host
