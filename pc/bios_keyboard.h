// The keyboard BIOS: the INT 9 handler that turns the controller's bytes into keys
// in the BIOS buffer (with the shift state and Ctrl-Break), and INT 16h, which
// hands the keys to programs.
#pragma once

namespace pc {

class Machine;

// Installs INT 9 and INT 16h; the buffer fields come from init_bios_data().
void install_bios_keyboard(Machine& m);

}  // namespace pc
