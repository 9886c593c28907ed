// The host keyboard as the PC's: SDL scan codes to the codes our keyboard sends.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace host {

// The set 1 make code, 0xE000 | make code for the grey keys, 0 for a key the PC lacks.
// Pause is Break while Ctrl is held.
std::uint16_t pc_key_code(SDL_Scancode sc, bool ctrl_held);

}  // namespace host
