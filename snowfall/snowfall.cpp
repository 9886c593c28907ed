#include "snowfall/snowfall.h"

#include <cstdint>

#include "pc/pc.h"
#include "pc/program.h"
#include "players/midi/midi.h"
#include "runtime/args.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "snowfall/scroller.h"
#include "snowfall/snow.h"
#include "runtime/palette.h"

// The embedded songs (assets/snowfall/).
extern const unsigned char ScrollerSongBytes[], SnowfallSongBytes[];
extern const unsigned ScrollerSongBytes_size, SnowfallSongBytes_size;

namespace {

pc::FarPtr ScrollerSong, SnowfallSong;
const pc::StartValues kStart{ScrollerSong, SnowfallSong};

void LoadSnowfall() {
  ScrollerSong = pc::image_place(ScrollerSongBytes, ScrollerSongBytes_size);
  SnowfallSong = pc::image_place(SnowfallSongBytes, SnowfallSongBytes_size);
}

void StopMusic() { MidiShutdown(); }

void StartMusic(pc::FarPtr Song) {
  if (FirstArgument() == "-gm")
    MidiSetDevice(0x330, 2);  // General MIDI through the MPU-401 in UART mode
  else
    MidiSetDevice(0x388, 0);  // FM on the OPL2
  MidiInstall(0);
  MidiPlaySong(Song);
}

void SetVideoMode(std::uint8_t Mode) {
  pc::Regs r;
  r.ax = Mode;  // video BIOS: set mode; bit 7 clear clears the memory and loads the palette
  pc::int86(0x10, r);
}

void SnowfallMain() {
  ConsoleStart();
  AddExitProc(StopMusic);  // Ctrl-Break and Ctrl-C leave from anywhere: the player must not stay
  FadeOut();
  if (FirstArgument() != "-nosound" && MidiIsPlaying() == 0) {
    StartMusic(ScrollerSong);
    MusicOn = 1;
  } else {
    MusicOn = 0;
  }
  MakeWaveTable();
  GetFontPointer();  // while the start-up text mode is still set
  SetVideoMode(0x13);
  RunScroller();
  FadeOut();
  SetVideoMode(0x13);  // the default palette is back: no fade in
  if (FirstArgument() != "-nosound") {
    StopMusic();
    StartMusic(SnowfallSong);
    MusicOn = 1;
  } else {
    MusicOn = 0;
  }
  RunSnowfall();
  FadeOut();
  StopMusic();  // in every case: the player's shutdown is harmless without an install
  SetVideoMode(0x03);
  WriteLnOutput("Quiet Copper Harvest by Zarkwel, alpha ;) test version =))");
  WriteLnOutput("Releaze candidate");
  Halt(0);
}

}  // namespace

const pc::Program Snowfall{"SNOWFALL", LoadSnowfall, SnowfallMain};
