// The DOS prompt screen the machine shows around a program run.
#pragma once

namespace pc {

class Machine;

// Text mode 3 showing the prompt with the command line that started the program
// ("C:\>" + name + tail), light grey on black, the cursor at the start of the next line.
void show_dos_prompt(Machine& m);
// What COMMAND.COM shows when the program has ended: a line end, then the prompt.
void return_to_prompt(Machine& m);

}  // namespace pc
