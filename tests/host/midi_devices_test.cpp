// What the host plugs into the MPU-401: its failures are reported, each with its cause.
#include "host/midi/midi_devices.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/scratch_path.h"

namespace {

// With a sequencer the port is looked for and not found; without one that is the cause.
TEST(MidiPort, OneThatIsNotThereIsReportedWithItsCause) {
  snd_seq_t* seq = nullptr;
  bool sequencer = snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) >= 0;
  if (sequencer) snd_seq_close(seq);
  try {
    host::open_midi_port("no such port:7");
    ADD_FAILURE() << "a port that is not there was opened";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), sequencer ? "cannot connect to MIDI port no such port:7"
                                               : "no ALSA sequencer for MIDI port no such port:7");
  }
}

// A SoundFont that will not do is one line of ours on stderr, whatever it is; the synth
// stays silent and the run goes on.
TEST(MidiOut, BadSoundFontIsOneLine) {
  const std::string dir = testing::TempDir();
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  };
  struct Case {
    std::string path, reason;
  } cases[] = {
      {"/nonexistent/gm.sf2", "No such file or directory"},
      {dir, "Is a directory"},
      {write(ScratchPath("text.sf2"), "not a SoundFont at all\n"), "not a SoundFont 2 file"},
      {write(ScratchPath("short.sf2"), "RIFF"), "not a SoundFont 2 file"},
      {write(ScratchPath("empty-riff.sf2"), std::string("RIFF\x04\0\0\0sfbk", 12)), "FluidSynth cannot load it"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    host::open_midi_synth(c.path, 48000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(program_invocation_short_name) + ": MPU-401: SoundFont " + c.path + ": " + c.reason +
                  "; General MIDI stays silent\n");
    if (c.path.starts_with(ScratchPath(""))) std::remove(c.path.c_str());
  }
}

}  // namespace
