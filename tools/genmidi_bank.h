// The OPL2 General MIDI bank in its two forms: the text a person edits (one block per
// instrument, every register field named) and the binary the MIDI player embeds
// (the GENMIDI layout: "#OPL_II#", 175 records of 36 bytes, 175 names of 32 bytes;
// records 0-127 are the melodic programs, 128-174 the percussion notes 35-81).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace genmidi {

constexpr int kInstruments = 175;
constexpr int kRecordSize = 36;
constexpr int kNameSize = 32;
constexpr int kFirstDrum = 35;
constexpr std::size_t kBankSize = 8 + kInstruments * (kRecordSize + kNameSize);

// The bank's text for a binary bank (which must be kBankSize bytes with the header).
std::string to_text(const std::vector<std::uint8_t>& bank);
// The binary bank for a text; throws std::runtime_error naming the line at fault.
std::vector<std::uint8_t> from_text(const std::string& text);
// The GENMIDI lump of a WAD file's bytes; throws std::runtime_error when there is none.
std::vector<std::uint8_t> lump_from_wad(const std::vector<std::uint8_t>& wad);

}  // namespace genmidi
