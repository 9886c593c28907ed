// What a front end and the virtual PC give each other: every hook the machine calls and
// every input it takes, in one place. A null front end (headless) leaves the hooks it
// does not need empty; a real one (the window) sets them all. Each is called on the
// machine's thread, from inside the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "pc/types.h"

namespace pc {

// A key going down or up, with the code pc::Keyboard takes: the set 1 make code, or
// 0xE000 | make code for the grey keys. A front end hands keys in through `Paced`, or
// from a timer of its own with Keyboard::key_down / key_up (key scripts).
struct KeyChange {
  std::uint16_t code;
  bool down;
};

// What the host has when the machine asks to move on: the time it may go to, the keys
// that came in meanwhile, which the machine takes at that time, and how far the machine
// may go on after that without asking again.
struct Paced {
  Time reached;                 // at most the goal; earlier when keys came in
  std::vector<KeyChange> keys;  // in the order they came
  Time free_until = 0;          // goals before it need no call; 0: ask at the next move
};

// Machine::pace: holds virtual time back to the host clock. Given the next goal, it
// waits as long as the host needs and says how far the machine may go. Empty: as fast
// as the host allows. Only the machine moves its clock. The host looks at its clock and
// its input only when asked, so a polling loop inside `free_until` costs a compare.
using PaceHook = std::function<Paced(Time goal)>;

// Vga::on_frame: a frame has been displayed (its number, from 1); inside it
// Vga::render() gives that frame. Empty: nothing is rendered.
using FrameHook = std::function<void(std::uint64_t number)>;

// Audio::on_samples: the next block of sound, 48 kHz interleaved stereo. Empty: no
// sample is computed (the chips still take their writes in time).
using SamplesHook = std::function<void(const std::int16_t* lr, std::size_t frames)>;

// Machine::on_stdout: bytes the program wrote to its standard output.
using StdoutHook = std::function<void(std::string_view bytes)>;

}  // namespace pc
