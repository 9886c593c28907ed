/*
 * Checks how an SDL scancode and the Ctrl state become the PC keyboard's code. A plain key gives
 * one byte, a prefixed key carries 0xE0 in the high byte, and 0 stands for a key that sends
 * nothing.
 */
#include "host/window/sdl_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(SdlKeys, HostKeysToThePcsCodes) {
  const struct {
    SDL_Scancode sc;
    // Decides the result in the two Pause rows, which differ in nothing else: 0xE046 with Ctrl, 0
    // without.
    bool ctrl;
    std::uint16_t code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, false, 0x01},   {SDL_SCANCODE_A, false, 0x1E},       {SDL_SCANCODE_Z, false, 0x2C},
      {SDL_SCANCODE_1, false, 0x02},        {SDL_SCANCODE_0, false, 0x0B},       {SDL_SCANCODE_F1, false, 0x3B},
      {SDL_SCANCODE_F10, false, 0x44},      {SDL_SCANCODE_F11, false, 0x57},     {SDL_SCANCODE_RETURN, false, 0x1C},
      // grey keys with the prefix, their keypad twins without
      {SDL_SCANCODE_UP, false, 0xE048},     {SDL_SCANCODE_KP_8, false, 0x48},    {SDL_SCANCODE_PAGEDOWN, false, 0xE051},
      {SDL_SCANCODE_KP_3, false, 0x51},     {SDL_SCANCODE_DELETE, false, 0xE053}, {SDL_SCANCODE_KP_PERIOD, false, 0x53},
      {SDL_SCANCODE_KP_ENTER, false, 0xE01C}, {SDL_SCANCODE_RCTRL, false, 0xE01D}, {SDL_SCANCODE_LCTRL, false, 0x1D},
      // Ctrl+Pause is Break; Pause alone and keys the PC lacks send nothing
      {SDL_SCANCODE_PAUSE, true, 0xE046},   {SDL_SCANCODE_PAUSE, false, 0},      {SDL_SCANCODE_F13, false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(host::pc_key_code(c.sc, c.ctrl), c.code) << SDL_GetScancodeName(c.sc);
}

}  // namespace
