// The MIDI file reader on the PC's memory: any 64 KiB is a song or refused, and reading
// its events stays inside the song and ends.
#include <cstddef>
#include <cstdint>

#include "pc/machine.h"
#include "pc/program.h"
#include "players/midi/midi_song.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  pc::Machine m;
  pc::Run run{m};  // the machine the program-facing calls go to
  constexpr pc::FarPtr kAt{0x2000, 0};
  m.mem.write(kAt, data, size);
  midi::Song song;
  if (!midi::OpenSong(kAt.linear(), song)) return 0;
  midi::Event ev;
  for (int n = 0; n < 1'000'000 && midi::ReadEvent(song, ev); ++n) {
  }
  return 0;
}
