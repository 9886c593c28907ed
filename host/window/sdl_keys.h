// The host keyboard as the PC's: SDL scan codes to the codes our keyboard sends.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace host {

// The set 1 make code, 0xE000 | make code for the grey keys, 0 for a key the PC lacks.
// Pause is Break while Ctrl is held.
std::uint16_t pc_key_code(SDL_Scancode sc, bool ctrl_held);

}  // namespace host

namespace host {

// The keys the window keeps for itself; the PC never sees them.
enum class HostAction { none, pause, screenshot, record_sound, mute, fullscreen, record_video };
// Pause (alone or with Alt) pauses; Ctrl+F5 a screenshot; Ctrl+F6 starts or stops
// recording the sound; Ctrl+F8 mutes; Alt+Enter full screen; Alt+V starts or stops
// recording a video.
HostAction host_action(SDL_Scancode sc, Uint16 mod);

}  // namespace host
