// The song builder: a score, our text form of a piece, to the Standard MIDI File the
// programs embed. The score's form is described at the top of songbuilder.cpp.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tools {

// A score to a format 1 Standard MIDI File; throws std::runtime_error naming the line at fault.
std::vector<std::uint8_t> build_song(std::string_view score);

// "C4" is 60 (middle C), "F#2" 42, "Bb-1" 10; nothing for what is not a note name.
std::optional<int> note_number(std::string_view name);
// A chord symbol's notes in close position, the root in `octave`: "Am7" in 3 gives
// A3 C4 E4 G4. Nothing for an unknown symbol.
std::optional<std::vector<int>> chord_notes(std::string_view symbol, int octave);
// The latest tick a song reaches: the largest time a Standard MIDI File can step in one
// event. Every duration, pattern and section stays within it.
constexpr int kMaxTicks = 0x0FFFFFFF;

// A duration in ticks at `division` ticks a quarter note: w h q e s x (whole down to a
// thirty-second), each optionally dotted ("q.") or a triplet ("e3"), a plain tick count
// ("614"), or a sum of those ("h+e"). Nothing for what is not a duration or is longer
// than kMaxTicks.
std::optional<int> duration_ticks(std::string_view text, int division);
// The General MIDI percussion key of a drum name ("kick", "snare", "hat", ...) or of a
// key number written out ("75").
std::optional<int> drum_key(std::string_view name);

}  // namespace tools
