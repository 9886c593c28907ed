/*
 * Hands TINY and its descriptive texts to the host, whose result becomes the exit status.
 */
#include "host/core/run.h"
#include "tests/host/tiny_intro.h"

int main(int argc, char** argv) {
  return host::run(argc, argv, Tiny,
                   {"a small program for the front ends' tests", "Esc ends it",
                    "crash (a jump where no code lies), ring (ends on a ringing note)"});
}
