// Register streams for the FM synthesis and the oracle: writes stamped with the sample
// they come before, random ones that reach every corner of the chip, and the run of
// both side by side.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct Opl2Write {
  std::uint64_t sample;  // applied before this sample is made
  std::uint8_t reg, value;
};
using Opl2Stream = std::vector<Opl2Write>;

// Clocks `core` (Opl2Oracle or pc::Opl2Synth) through samples [from, to) of `stream`,
// writes applied at their samples; `next` is the first write not yet applied.
template <typename Core>
void play(Core& core, const Opl2Stream& stream, std::size_t& next, std::uint64_t from, std::uint64_t to,
          std::int16_t* out) {
  while (from < to) {
    for (; next < stream.size() && stream[next].sample <= from; ++next) core.write(stream[next].reg, stream[next].value);
    std::uint64_t stop = next < stream.size() ? std::min(to, stream[next].sample) : to;
    core.generate(out, std::size_t(stop - from));
    out += stop - from;
    from = stop;
  }
}

// Our synthesis and the oracle over `samples` samples of a stream: the first sample
// where they differ (`samples` when none does), and how many samples are not 0.
struct Opl2Comparison {
  std::uint64_t differ_at, sounding;
};
Opl2Comparison compare(const Opl2Stream& stream, std::uint64_t samples);

// About `samples` samples of random writes from `seed`: every register 00h-F5h, and
// among them notes keyed on and off with random operators (every attack rate, KSR,
// KSL, AM and vibrato), both connections and every feedback, all four waveforms with
// the enable bit set and cleared, rhythm mode on and off with random drums, both LFO
// depths, note select and CSM; gaps from none (several writes before one sample) to
// thousands of samples.
Opl2Stream random_stream(std::uint64_t seed, std::uint64_t samples);

// A stream from arbitrary bytes (a fuzzer's), three to a write: the gap before it
// (0-127 samples, or 64 times the rest), the register, the value.
Opl2Stream stream_from_bytes(const std::uint8_t* data, std::size_t size);
