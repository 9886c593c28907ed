#include "textmenu/textmenu.h"

#include <cstdint>

#include "pc/pc.h"
#include "pc/program.h"
#include "players/midi/midi.h"
#include "runtime/args.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "runtime/random.h"
#include "textmenu/expand_screen.h"
#include "runtime/palette.h"

// The embedded assets (assets/textmenu/).
extern const unsigned char TitleScreenBytes[], MenuScreenBytes[], PageText1Bytes[], PageText2Bytes[],
    PageText3Bytes[], MenuSongBytes[];
extern const unsigned TitleScreenBytes_size, MenuScreenBytes_size, PageText1Bytes_size, PageText2Bytes_size,
    PageText3Bytes_size, MenuSongBytes_size;

namespace {

constexpr pc::FarPtr kTextPage{0xB800, 0};
constexpr std::uint16_t kKeyboardPort = 0x60;
constexpr std::uint8_t kEscMake = 0x01;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kUp = 0x48;    // scan code of Up, also 'H'
constexpr std::uint8_t kDown = 0x50;  // scan code of Down, also 'P'
constexpr int kEntries = 5;
constexpr int kExitEntry = 4;

struct Asset {
  pc::FarPtr at;
  std::uint16_t size;
};

Asset TitleScreen, MenuScreen, MenuSong;
Asset PageText[3];

const char* const MenuText[kEntries] = {"NEWS", "GOODS", "FUCKED LAMERZ", "tested - rulez", "EXiT"};
const std::uint8_t MenuHighlight[kEntries] = {14, 14, 12, 14, 2};

std::int16_t MenuIndex;
std::uint8_t LastKey;
bool MusicStarted;
const pc::StartValues kStart{TitleScreen, MenuScreen, MenuSong, PageText, MenuIndex, LastKey, MusicStarted};

Asset Place(const unsigned char* bytes, unsigned size) {
  return Asset{pc::image_place(bytes, size), std::uint16_t(size)};
}

void LoadTextmenu() {
  TitleScreen = Place(TitleScreenBytes, TitleScreenBytes_size);
  MenuScreen = Place(MenuScreenBytes, MenuScreenBytes_size);
  PageText[0] = Place(PageText1Bytes, PageText1Bytes_size);
  PageText[1] = Place(PageText2Bytes, PageText2Bytes_size);
  PageText[2] = Place(PageText3Bytes, PageText3Bytes_size);
  MenuSong = Place(MenuSongBytes, MenuSongBytes_size);
}

void StopMusic() {
  MidiShutdown();
  MusicStarted = false;
}

// Ctrl-Break leaves the program from wherever it is: the song must not play on.
void StopMusicAtExit() {
  if (MusicStarted) StopMusic();
}

void StartMusic(pc::FarPtr song) {
  if (FirstArgument() == "-gm")
    MidiSetDevice(0x330, 2);  // General MIDI through the MPU-401 in UART mode
  else
    MidiSetDevice(0x388, 0);  // FM on the OPL2
  MidiInstall(0);
  MusicStarted = true;
  AddExitProc(StopMusicAtExit);
  MidiPlaySong(song);
}

void DrawTitleScreen() { ExpandScreen(TitleScreen.at, kTextPage, TitleScreen.size); }

void DrawMenuScreen() { ExpandScreen(MenuScreen.at, kTextPage, MenuScreen.size); }

void HideCursor() {
  pc::Regs r;
  r.ax = 0x0100;  // BIOS: cursor shape; bit 5 of the start line switches it off
  r.cx = 0x2607;
  pc::int86(0x10, r);
}

void ShowCursor() {
  pc::Regs r;
  r.ax = 0x0100;  // BIOS: cursor shape, scan lines 5 to 6
  r.cx = 0x0506;
  pc::int86(0x10, r);
}

// The page stays until the keyboard port shows Esc; its keys stay in the BIOS buffer.
void ShowPage(pc::FarPtr text, std::uint16_t count) {
  FadeOut();
  ClrScr();
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t b = pc::peekb(text.seg, std::uint16_t(text.off + i));
    WriteBytes(&b, 1);
  }
  FadeIn();
  while (pc::inportb(kKeyboardPort) != kEscMake) {
  }
}

void DrawMenuItems(std::int16_t selected) {
  TextColor(8);
  for (int k = 0; k < kEntries; ++k) {
    if (k == selected) TextColor(MenuHighlight[k]);
    GotoXY(30, 4 + k);
    WriteLn(MenuText[k]);
    TextColor(8);
  }
  TextColor(7);
}

[[noreturn]] void ShowCredits() {
  FadeOut();
  ClrScr();
  ShowCursor();
  if (FirstArgument() != "-nosound") StopMusic();
  WriteLn("Code... Zarkwel/Tyk");
  WriteLn("ASCII art in main menu... Ormu/Tyk");
  WriteLn("Music by... unknown");
  WriteLn("Idea... Ormu/Tyk,Pask/Tyk,Zarkwel/Tyk");
  WriteLn("Remember, T4Q is a lame group, it is only imagination of Humbrex ");
  WriteLn("aka Murrow Flintack aka Cobble Wanders (CW;) ");
  WriteLn("There motherfucker was stole all of 'his' demos & introz");
  FadeIn();
  Halt(0);
}

void RunMenuItem(std::int16_t selected) {
  if (selected == kExitEntry) ShowCredits();
  if (selected <= 2) {
    ShowPage(PageText[selected].at, PageText[selected].size);
  } else {
    // the message shows over the menu only while it fades out
    Write("OOps some error's found, now is error #");
    WriteNumber(1 + Random(99));
    WriteLn("");
  }
  FadeOut();
  ClrScr();
  DrawMenuScreen();
  FadeIn();
}

void MenuLoop() {
  do {
    LastKey = UpCase(ReadKey());
    if (LastKey == kDown && MenuIndex < 4) ++MenuIndex;
    if (LastKey == kUp && MenuIndex > 0) --MenuIndex;
    if (LastKey == kEnter) RunMenuItem(MenuIndex);
    DrawMenuItems(MenuIndex);
  } while (pc::inportb(kKeyboardPort) != kEscMake);
}

void ShowMenu() {
  FadeOut();
  ClrScr();
  DrawMenuScreen();
  DrawMenuItems(0);
  FadeIn();
  MenuIndex = 0;
  MenuLoop();
}

void TextmenuMain() {
  ConsoleStart();
  SavePalette();
  MusicStarted = false;
  if (FirstArgument() != "-nosound") StartMusic(MenuSong.at);
  FadeOut();
  ClrScr();
  HideCursor();  // off until the credits
  DrawTitleScreen();
  FadeIn();
  ReadKey();  // any key leaves the title
  ShowMenu();
  ShowCredits();
}

}  // namespace

const pc::Program Textmenu{"TEXTMENU", LoadTextmenu, TextmenuMain};
