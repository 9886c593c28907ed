/*
 * Runs one stream of register writes through the synthesis and the oracle to find the first sample
 * where they part, and makes such streams from a seed or from raw bytes. play() moves its cursor
 * through the writes in one direction, so stamps must not decrease; both makers ensure that by
 * adding to a running time. The same seed or bytes give the same stream, so a difference can be
 * reproduced.
 */
#include "tests/oracle/opl2_streams.h"

#include <random>

#include "pc/opl2_synth.h"
#include "tests/oracle/opl2_oracle.h"

// Each core has its own cursor, kept from piece to piece so that no write is applied twice. 5000
// samples run as pieces of 4096 and 904. On a difference, sounding covers just the samples before
// it.
Opl2Comparison compare(const Opl2Stream& stream, std::uint64_t samples) {
  constexpr std::uint64_t kPiece = 4096;
  pc::Opl2Synth ours;
  Opl2Oracle oracle;
  std::vector<std::int16_t> a(kPiece), b(kPiece);
  std::size_t next_a = 0, next_b = 0;
  std::uint64_t sounding = 0;
  for (std::uint64_t at = 0; at < samples; at += kPiece) {
    std::uint64_t end = std::min(samples, at + kPiece);
    play(ours, stream, next_a, at, end, a.data());
    play(oracle, stream, next_b, at, end, b.data());
    for (std::uint64_t i = 0; i < end - at; ++i) {
      if (a[i] != b[i]) return {at + i, sounding};
      sounding += b[i] != 0;
    }
  }
  return {samples, sounding};
}

Opl2Stream random_stream(std::uint64_t seed, std::uint64_t samples) {
  std::mt19937_64 rng(seed);
  // Each draw is a statement of its own, so that every compiler makes the same stream.
  auto below = [&rng](unsigned n) { return unsigned(rng() % n); };
  auto byte = [&rng] { return std::uint8_t(rng()); };
  // Operator offsets within a register group, by channel and slot.
  auto offset = [](unsigned ch, unsigned slot) { return std::uint8_t((ch / 3) * 8 + ch % 3 + 3 * slot); };
  Opl2Stream s;
  std::uint64_t at = 0;
  auto put = [&s, &at](unsigned reg, unsigned value) { s.push_back({at, std::uint8_t(reg), std::uint8_t(value)}); };
  while (at < samples) {
    switch (unsigned pick = below(16); pick) {
      case 0: {  // anything at all
        unsigned reg = below(0xF6);
        put(reg, byte());
        break;
      }
      case 1:
        put(0x01, below(2) ? 0x20 : byte() & ~0x20u);
        break;
      case 2:
        put(0x08, byte());
        break;
      case 3:
        put(0xBD, byte());
        break;
      case 4: {
        unsigned ch = below(9);
        put(0xC0 + ch, byte());
        break;
      }
      case 5:
      case 6:
      case 7: {  // a note: both operators made anew, then the key
        unsigned ch = below(9);
        for (unsigned slot = 0; slot < 2; ++slot) {
          // Channel 4, slot 1 gives 8 + 1 + 3 = 0Ch; the largest offset, 15h, keeps the waveform
          // registers within F5h.
          std::uint8_t o = offset(ch, slot);
          put(0x20 + o, byte());
          unsigned level = byte();
          if (below(4)) level = (level & 0xC0) | below(24);  // mostly heard
          put(0x40 + o, level);
          put(0x60 + o, byte());
          put(0x80 + o, byte());
          put(0xE0 + o, byte());
        }
        put(0xA0 + ch, byte());
        // The key bit is forced on and written last, at the same stamp, so the attack starts with
        // the new operators.
        put(0xB0 + ch, 0x20 | byte());
        break;
      }
      case 8:
      case 9: {  // key on or off, maybe with a new frequency
        unsigned ch = below(9);
        if (below(2)) put(0xA0 + ch, byte());
        put(0xB0 + ch, byte());
        break;
      }
      default: {  // one operator register
        static const unsigned groups[] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        unsigned group = groups[below(5)], ch = below(9), slot = below(2);
        put(group + offset(ch, slot), byte());
        break;
      }
    }
    // The gap to the next write.
    switch (below(8)) {
      case 0:
      case 1:
        break;
      case 2:
      case 3:
        at += 1 + below(3);
        break;
      case 4:
      case 5:
        at += below(256);
        break;
      default:
        // The last gap may carry the time past `samples`; the loop then ends, so no write is
        // stamped at or beyond it.
        at += below(6000);
        break;
    }
  }
  return s;
}

Opl2Stream stream_from_bytes(const std::uint8_t* data, std::size_t size) {
  Opl2Stream s;
  std::uint64_t at = 0;
  for (std::size_t i = 0; i + 3 <= size; i += 3) {
    // 127 is a gap of 127 samples, 128 one of 64 and 255 one of 64 * 128 = 8192. One or two bytes
    // left at the end are dropped.
    at += data[i] < 128 ? data[i] : 64u * (data[i] - 127u);
    s.push_back({at, data[i + 1], data[i + 2]});
  }
  return s;
}
