/*
 * Checks the instrument bank in both its forms. The text has to build exactly the stored binary
 * and survive a trip there and back; each binary record has to be able to make a sound; and
 * damaged text has to be refused with a message that starts with the line at fault.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/genmidi_bank.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MidiBank, BinaryRebuildsFromTheText) {
  std::string text = slurp(BANK_DIR "/genmidi.txt");
  std::string bin = slurp(BANK_DIR "/genmidi.bin");
  ASSERT_FALSE(text.empty());
  std::vector<std::uint8_t> built = genmidi::from_text(text);
  EXPECT_EQ(std::string(built.begin(), built.end()), bin);
  EXPECT_EQ(genmidi::from_text(genmidi::to_text(built)), built) << "the text form loses nothing";
}

TEST(MidiBank, EveryInstrumentSounds) {
  std::string bin = slurp(BANK_DIR "/genmidi.bin");
  // The loop below reads records through a raw pointer, so a short or unreadable file has to stop
  // the test here.
  ASSERT_EQ(bin.size(), genmidi::kBankSize);
  for (int i = 0; i < genmidi::kInstruments; ++i) {
    // Records follow an 8-byte header, and the voice starts 4 bytes into its record.
    auto r = reinterpret_cast<const std::uint8_t*>(bin.data()) + 8 + i * genmidi::kRecordSize;
    const std::uint8_t* voice = r + 4;
    EXPECT_LT(voice[12] & 0x3F, 0x3F) << "instrument " << i << ": carrier at full attenuation";
    EXPECT_NE(voice[8] & 0xF0, 0) << "instrument " << i << ": carrier never attacks";
    if (i >= 128) {
      EXPECT_EQ(r[0] & 1, 1) << "percussion " << i - 128 + genmidi::kFirstDrum << " not at a fixed pitch";
    }
  }
}

TEST(MidiBank, TextErrorsNameTheLine) {
  struct Case {
    const char* what;
    std::string from, to;
  } cases[] = {
      {"a field out of range", "mult=0 attack=9", "mult=16 attack=9"},
      {"a missing field", " level=28\n", "\n"},
      {"an instrument twice", "program 1 ", "program 0 "},
      {"a name too long", "Acoustic Grand Piano", "Acoustic Grand Piano Acoustic Grand"},
  };
  std::string text = slurp(BANK_DIR "/genmidi.txt");
  for (const Case& c : cases) {
    std::string bad = text;
    // Only the first match is changed. If the bank's text no longer contains `from`, find returns
    // npos and replace throws out_of_range, so these strings have to follow changes to
    // genmidi.txt.
    bad.replace(bad.find(c.from), c.from.size(), c.to);
    try {
      genmidi::from_text(bad);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match only at the start of the message.
      EXPECT_EQ(std::string(e.what()).rfind("line ", 0), 0u) << c.what << ": " << e.what();
    }
  }
}

}  // namespace
