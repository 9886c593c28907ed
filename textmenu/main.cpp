/*
 * Hands the Textmenu program to the host runner together with the texts that describe it: what it
 * is, its keys and its options. The runner's result becomes the exit code.
 */
#include "host/core/run.h"
#include "textmenu/textmenu.h"

int main(int argc, char** argv) {
  return host::run(argc, argv, Textmenu,
                   {"a text-mode information intro of the DOS demoscene kind: a title logo, a menu of pages over "
                    "ASCII art, a mock error message and the credits",
                    "any key leaves the title; Up and Down (or p and h) choose a menu entry, Enter runs it; Esc goes "
                    "from a page back to the menu, and from the menu out through the credits; Ctrl+Break ends at once",
                    "-nosound (no music), -gm (the song on General MIDI, the MPU-401 at port 330h, instead of the "
                    "OPL2)"});
}
