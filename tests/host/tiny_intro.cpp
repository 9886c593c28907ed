// TINY: a small program for the front ends' tests. It does a little of everything the
// intros do: prints a line, paints the text page, fades a colour out and in at
// retrace, shows a split screen, sounds a note on the OPL2, echoes keys until Esc,
// shows a mode 13h picture, and leaves with exit code 7.
#include "tests/host/tiny_intro.h"

#include "pc/pc.h"

using namespace pc;

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void PrintChar(char c) {
  Regs r;
  r.ax = 0x0200;
  r.dx = std::uint8_t(c);
  int86(0x21, r);
}

void Print(const char* s) {
  while (*s) PrintChar(*s++);
}

void WaitRetrace() {
  while (inportb(0x3DA) & 8) {
  }
  while (!(inportb(0x3DA) & 8)) {
  }
}

void SetColour(std::uint8_t index, std::uint8_t level) {
  outportb(0x3C8, index);
  outportb(0x3C9, level);
  outportb(0x3C9, level);
  outportb(0x3C9, level);
}

void PaintPage() {
  // "Привет" in code page 866, then a box-drawing line, in three colours
  static const std::uint8_t kHello[] = {0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2, ' ', 0xCD, 0xCD, 0xCD};
  for (int row = 10; row < 25; ++row)
    for (int col = 0; col < 10; ++col) {
      pokeb(0xB800, std::uint16_t(row * 160 + col * 2), kHello[col]);
      pokeb(0xB800, std::uint16_t(row * 160 + col * 2 + 1), std::uint8_t(0x07 + (row % 3) * 0x10));
    }
}

void Fade() {
  for (int level = 42; level >= 0; level -= 6) {
    WaitRetrace();
    SetColour(7, std::uint8_t(level));
  }
  for (int level = 0; level <= 42; level += 6) {
    WaitRetrace();
    SetColour(7, std::uint8_t(level));
  }
}

void SetCrtc(std::uint8_t index, std::uint8_t value) { outport(0x3D4, std::uint16_t(value << 8 | index)); }

std::uint8_t GetCrtc(std::uint8_t index) {
  outportb(0x3D4, index);
  return inportb(0x3D5);
}

void SplitScreen() {
  constexpr std::uint16_t kRow10 = 80 * 10;
  SetCrtc(0x0C, kRow10 >> 8);  // the top shows from row 10
  SetCrtc(0x0D, kRow10 & 0xFF);
  // the bottom half shows the page's start: line compare 200, its bits 8 and 9 clear
  SetCrtc(0x18, 200);
  SetCrtc(0x07, GetCrtc(0x07) & ~0x10);
  SetCrtc(0x09, GetCrtc(0x09) & ~0x40);
  for (int frame = 0; frame < 20; ++frame) WaitRetrace();
  SetCrtc(0x0C, 0);
  SetCrtc(0x0D, 0);
  SetCrtc(0x18, 0xFF);
  SetCrtc(0x07, GetCrtc(0x07) | 0x10);
  SetCrtc(0x09, GetCrtc(0x09) | 0x40);
}

void Opl(std::uint8_t reg, std::uint8_t value) {
  outportb(0x388, reg);
  for (int i = 0; i < 6; ++i) inportb(0x388);
  outportb(0x389, value);
  for (int i = 0; i < 35; ++i) inportb(0x388);
}

void NoteOn() {
  static const std::uint8_t kVoice[][2] = {{0x20, 0x01}, {0x40, 0x10}, {0x60, 0xF0}, {0x80, 0x77},
                                          {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x77},
                                          {0xA0, 0x98}, {0xB0, 0x31}};
  for (const auto& w : kVoice) Opl(w[0], w[1]);
}

void EchoKeysUntilEsc() {
  for (;;) {
    Regs r;
    int86(0x16, r);
    std::uint8_t scan = r.ah();
    Print("key ");
    PrintChar(kHexDigits[scan >> 4]);
    PrintChar(kHexDigits[scan & 15]);
    Print("\r\n");
    if (scan == 0x01) return;
  }
}

void ShowGradient() {
  Regs r;
  r.ax = 0x0013;
  int86(0x10, r);
  for (std::uint16_t y = 0; y < 200; ++y)
    for (std::uint16_t x = 0; x < 320; ++x) pokeb(0xA000, std::uint16_t(y * 320 + x), std::uint8_t(x + y));
  for (int frame = 0; frame < 10; ++frame) WaitRetrace();
  r.ax = 0x0003;
  int86(0x10, r);
}

// Is the command tail exactly `tail` (" crash")?
bool TailIs(const char* tail) {
  Regs r;
  r.ax = 0x6200;
  int86(0x21, r);
  std::uint16_t n = 0;
  while (tail[n]) ++n;
  if (peekb(r.bx, 0x80) != n) return false;
  for (std::uint16_t i = 0; i < n; ++i)
    if (peekb(r.bx, std::uint16_t(0x81 + i)) != tail[i]) return false;
  return true;
}

// "TINY crash" jumps where no code lies, as a program with a broken vector would.
void CrashWhenAsked() {
  if (TailIs(" crash")) call_handler(FarPtr{0x1234, 0x5678});
}

// "TINY ring" ends at once on a note keyed off as it leaves: its release rings on.
void RingWhenAsked() {
  if (!TailIs(" ring")) return;
  NoteOn();
  for (int frame = 0; frame < 10; ++frame) WaitRetrace();
  Opl(0x83, 0x74);  // a slow release
  Opl(0xB0, 0x11);
  Regs r;
  r.ax = 0x4C00;
  int86(0x21, r);
}

void TinyMain() {
  Print("TINY STARTS\r\n");
  CrashWhenAsked();
  RingWhenAsked();
  PaintPage();
  NoteOn();
  Fade();
  SplitScreen();
  Opl(0xB0, 0x11);  // key off
  EchoKeysUntilEsc();
  ShowGradient();
  Print("TINY ENDS\r\n");
  Regs r;
  r.ax = 0x4C07;
  int86(0x21, r);
}

}  // namespace

const pc::Program Tiny{"TINY", nullptr, TinyMain};
