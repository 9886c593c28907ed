// The DOS prompt screen the machine shows around a program run.
#pragma once
#include "pc/types.h"

namespace pc {

class Machine;

// Text mode 3 showing the prompt with the command line that started the program
// ("C:\>" + name + tail), light grey on black, the cursor at the start of the next line.
void show_dos_prompt(Machine& m);
// What COMMAND.COM shows when the program has ended: a line end, then the prompt.
void return_to_prompt(Machine& m);
// COMMAND.COM waiting at the prompt for the next command: the keys the program left in
// the BIOS's buffer are gone, and the machine runs, looking every `step`, until a key
// lands there. A HostStop of the front end ends the wait.
void wait_for_key_at_prompt(Machine& m, Time step);

}  // namespace pc
