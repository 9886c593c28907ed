/*
 * Hands the command line, the Snowfall program and its three help texts to host::run, whose result
 * becomes the exit status of the process.
 */
#include "host/core/run.h"
#include "snowfall/snowfall.h"

int main(int argc, char** argv) {
  return host::run(argc, argv, Snowfall,
                   {"a mode 13h intro of the DOS demoscene kind: a sparkle scroller, then a snowfall",
                    "any key ends the scroller; Esc ends the snowfall",
                    "-nosound (no music), -gm (both songs on General MIDI, the MPU-401 at port 330h, instead of the "
                    "OPL2); any argument at all also slows the snowfall to a frame a second"});
}
