#include "runtime/console.h"

#include <cstring>
#include <initializer_list>

#include "pc/pc.h"
#include "pc/program.h"
#include "runtime/delay.h"
#include "runtime/exit.h"
#include "runtime/random.h"

std::uint8_t TextAttr = 0x07;

namespace {

constexpr std::uint16_t kTextSeg = 0xB800;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint16_t kRowBytes = kColumns * 2;

// The scan code the last key read owes its caller (0: none).
std::uint8_t PendingScanCode = 0;
// Set by the Ctrl-Break handler, acted on at the next key read or text output.
volatile bool BreakPressed = false;
const pc::StartValues kStart{TextAttr, PendingScanCode, BreakPressed};

struct Cursor {
  int col, row;  // 0-based
};

Cursor GetCursor() {
  pc::Regs r;
  r.ax = 0x0300;  // BIOS: read cursor position, page 0
  pc::int86(0x10, r);
  return Cursor{r.dl(), r.dh()};
}

void SetCursor(Cursor c) {
  pc::Regs r;
  r.ax = 0x0200;  // BIOS: set cursor position, page 0
  r.set_dh(std::uint8_t(c.row));
  r.set_dl(std::uint8_t(c.col));
  pc::int86(0x10, r);
}

std::uint16_t CellOffset(int col, int row) { return std::uint16_t((row * kColumns + col) * 2); }

void BlankCells(std::uint16_t from, int cells) {
  for (int i = 0; i < cells; ++i) {
    pc::pokeb(kTextSeg, std::uint16_t(from + i * 2), ' ');
    pc::pokeb(kTextSeg, std::uint16_t(from + i * 2 + 1), TextAttr);
  }
}

void ScrollUp() {
  for (std::uint16_t off = 0; off < (kRows - 1) * kRowBytes; ++off)
    pc::pokeb(kTextSeg, off, pc::peekb(kTextSeg, std::uint16_t(off + kRowBytes)));
  BlankCells(CellOffset(0, kRows - 1), kColumns);
}

void NextRow(Cursor& c) {
  if (c.row == kRows - 1)
    ScrollUp();
  else
    ++c.row;
}

void PutBytes(const std::uint8_t* bytes, std::size_t n) {
  Cursor c = GetCursor();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b = bytes[i];
    if (b == 13) {
      c.col = 0;
    } else if (b == 10) {
      NextRow(c);
    } else {
      std::uint16_t off = CellOffset(c.col, c.row);
      pc::pokeb(kTextSeg, off, b);
      pc::pokeb(kTextSeg, std::uint16_t(off + 1), TextAttr);
      if (++c.col == kColumns) {
        c.col = 0;
        NextRow(c);
      }
    }
  }
  SetCursor(c);
}

void PutText(const char* text) { PutBytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)); }

void EmptyKeyBuffer() {
  pc::poke(0x40, 0x1A, pc::peek(0x40, 0x1C));  // BIOS buffer head := tail
  PendingScanCode = 0;
}

// Ctrl-Break ends the program: the exit procedures first (they silence what the
// program started), then "^C" on the screen.
void CheckBreak() {
  if (!BreakPressed) return;
  BreakPressed = false;
  EmptyKeyBuffer();
  RunExitProcs();
  PutText("^C\r\n");
  Halt(255);
}

void CtrlBreakHandler() { BreakPressed = true; }

// DOS saw Ctrl-C in its own input or output: the same end, at once.
void CtrlCHandler() {
  BreakPressed = true;
  CheckBreak();
}

}  // namespace

void ConsoleStart() {
  RandSeed = 0;
  PendingScanCode = 0;
  BreakPressed = false;
  ResetExit();

  pc::Regs r;
  r.ax = 0x0F00;  // BIOS: get video mode
  pc::int86(0x10, r);
  std::uint8_t mode = r.al() & 0x7F;
  if (mode > 3 && mode != 7) {
    r.ax = 0x0003;  // BIOS: set mode 3, 80x25 colour text
    pc::int86(0x10, r);
  }
  Cursor c = GetCursor();
  TextAttr = pc::peekb(kTextSeg, std::uint16_t(CellOffset(c.col, c.row) + 1)) & 0x7F;

  TakeVector(0x1B, pc::handler_address(CtrlBreakHandler));
  TakeVector(0x23, pc::handler_address(CtrlCHandler));
  CalibrateDelay();
}

void TextColor(std::uint8_t c) { TextAttr = std::uint8_t((TextAttr & 0x70) | (c & 0x0F)); }

void ClrScr() {
  BlankCells(0, kColumns * kRows);
  SetCursor(Cursor{0, 0});
}

void GotoXY(int col, int row) { SetCursor(Cursor{col - 1, row - 1}); }

void WriteBytes(const std::uint8_t* bytes, std::size_t n) {
  CheckBreak();
  PutBytes(bytes, n);
}

void Write(const char* text) { WriteBytes(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)); }

void WriteLn(const char* text) {
  Write(text);
  Write("\r\n");
}

void WriteNumber(long n) {
  char digits[24];
  int i = sizeof digits - 1;
  digits[i] = 0;
  unsigned long magnitude = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
  do {
    digits[--i] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) digits[--i] = '-';
  Write(digits + i);
}

void WriteLnOutput(const char* text) {
  CheckBreak();
  for (const char* c : {text, "\r\n"})
    for (; *c != 0; ++c) {
      pc::Regs r;
      r.ax = 0x0200;  // DOS: write DL to the standard output
      r.set_dl(std::uint8_t(*c));
      pc::int86(0x21, r);
    }
}

std::uint8_t ReadKey() {
  CheckBreak();
  if (PendingScanCode != 0) {
    std::uint8_t scan = PendingScanCode;
    PendingScanCode = 0;
    return scan;
  }
  pc::Regs r;
  r.ax = 0x0000;  // BIOS: wait for a key
  pc::int86(0x16, r);
  if (r.al() == 0) PendingScanCode = r.ah();
  CheckBreak();
  return r.al();
}

std::uint8_t UpCase(std::uint8_t c) { return c >= 'a' && c <= 'z' ? std::uint8_t(c - 'a' + 'A') : c; }
