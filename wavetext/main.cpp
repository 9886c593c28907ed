/*
 * Hands the program object and the command line to the host runner, with texts on content, keys
 * and arguments.
 */
#include "host/core/run.h"
#include "wavetext/wavetext.h"

// The runner's result becomes the exit status.
int main(int argc, char** argv) {
  return host::run(argc, argv, program,
                   {"a mode 13h intro of the DOS demoscene kind: a wave field, then a text-mode art viewer",
                    "Esc leaves the wave scene, then the viewer; Up and Down scroll the viewer, PgUp and PgDn by a "
                    "page, Home and End to the top and the bottom",
                    "none; any given are ignored"});
}
