/*
 * Runs the set-up steps on one machine in a fixed order, BIOS data first, DOS prompt last.
 */
#include "pc/assemble.h"

#include "pc/audio.h"
#include "pc/bios_data.h"
#include "pc/dos.h"
#include "pc/dos_prompt.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

void assemble(Machine& m) {
  init_bios_data(m);
  install_vga(m);
  install_keyboard(m);
  install_dos(m);
  install_sound(m);
  show_dos_prompt(m);
}

}  // namespace pc
