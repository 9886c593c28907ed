/*
 * Scrolls a text screen by reprogramming the CRTC instead of moving the text. The keyboard
 * interrupt records in key_state which keys are down, and the main loop polls that table and runs
 * one movement at a time. Each movement changes scroll_row and start_address together, keeping
 * start_address at 160 + 80 * scroll_row. The handler must be hooked before the loop and unhooked
 * after it, since the loop learns of keys through key_state alone.
 */
#include "wavetext/art_viewer.h"

#include "pc/pc.h"
#include "pc/program.h"
#include "wavetext/graphics.h"
#include "wavetext/ports.h"

std::uint8_t key_state[256];
// Either 0 or 128, so it can be added straight to a make code.
std::uint8_t extended_prefix = 0;
pc::FarPtr saved_keyboard_vector;
std::uint8_t scroll_row = 0;
std::uint16_t start_address = 160;
pc::FarPtr status_band;
const pc::StartValues kStart{key_state, extended_prefix, saved_keyboard_vector, scroll_row, start_address, status_band};

namespace {

constexpr std::uint8_t kPrefix = 0xE0;
constexpr std::uint16_t kCrtcIndex = 0x3D4;
constexpr std::uint16_t kCrtcData = 0x3D5;
constexpr std::uint16_t kTextSegment = 0xB800;
// Two rows of 80 cells. They fill cells 0 to 159 of text memory, which is why the art starts at
// 160.
constexpr std::uint16_t kBandWords = 160;
constexpr std::uint16_t kArtWords = 5680;
constexpr std::uint16_t kTopAddress = 160;
constexpr std::uint16_t kRowWords = 80;
constexpr std::uint8_t kLastRow = 51;

// key_state indices: make codes, + 128 for the grey keys after the prefix
constexpr int kEsc = 1;
constexpr int kPadUp = 0x48, kPadDown = 0x50;
constexpr int kUp = 0x48 + 128, kDown = 0x50 + 128, kHome = 0x47 + 128, kEnd = 0x4F + 128;
constexpr int kPageUp = 0x49 + 128, kPageDown = 0x51 + 128;

void hide_cursor() {
  pc::Regs r;
  r.ax = 0x0100;
  r.cx = 0x0800;  // start line 8, end line 0
  pc::int86(0x10, r);
}

// A word written to the index port puts its low byte there and its high byte in the data port just
// above, so one write does both.
void crtc_write(std::uint8_t index, std::uint8_t value) { pc::outport(kCrtcIndex, std::uint16_t(value << 8 | index)); }

std::uint8_t crtc_read(std::uint8_t index) {
  pc::outportb(kCrtcIndex, index);
  return pc::inportb(kCrtcData);
}

bool retrace() { return pc::inportb(kInputStatus) & kVerticalRetrace; }

// The start of the next vertical retrace
void wait_retrace_start() {
  // Letting a retrace in progress run out first makes two calls in a row wait for two different
  // retraces.
  while (retrace()) {
  }
  while (!retrace()) {
  }
}

// The first displayed line after a vertical retrace
void wait_display_start() {
  while (!retrace()) {
  }
  while (pc::inportb(kInputStatus) & kDisplayDisabled) {
  }
}

// No retrace in progress
void wait_no_retrace() {
  while (retrace()) {
  }
}

void write_start_address() {
  crtc_write(0x0C, std::uint8_t(start_address >> 8));
  crtc_write(0x0D, std::uint8_t(start_address));
}

void write_preset_row_scan(std::uint8_t lines) { crtc_write(0x08, lines); }

// The address goes back a whole row first, then the preset row scan falls from 14 to 0 by twos,
// uncovering the new row from its bottom lines. With one step a frame, a row takes eight steps.
void row_up() {
  if (scroll_row == 0) return;
  --scroll_row;
  start_address = std::uint16_t(start_address - kRowWords);
  wait_retrace_start();
  write_start_address();
  for (std::uint8_t lines = 14; lines >= 2; lines = std::uint8_t(lines - 2)) {
    wait_display_start();
    write_preset_row_scan(lines);
  }
  wait_display_start();
  write_preset_row_scan(0);
}

// The mirror of row_up: the preset climbs from 2 to 14 within the old top row, and only then does
// the address move on a row and the preset return to 0.
void row_down() {
  if (scroll_row == kLastRow) return;
  ++scroll_row;
  start_address = std::uint16_t(start_address + kRowWords);
  for (std::uint8_t lines = 2; lines <= 14; lines = std::uint8_t(lines + 2)) {
    wait_display_start();
    write_preset_row_scan(lines);
  }
  wait_retrace_start();
  write_start_address();
  wait_display_start();
  write_preset_row_scan(0);
}

// The row moves leave the preset row scan at 0, so a jump has only the address to change.
void top() {
  if (scroll_row == 0) return;
  scroll_row = 0;
  start_address = kTopAddress;
  wait_retrace_start();
  write_start_address();
}

void bottom() {
  if (scroll_row == kLastRow) return;
  scroll_row = kLastRow;
  start_address = std::uint16_t(kTopAddress + kRowWords * kLastRow);
  wait_retrace_start();
  write_start_address();
}

void page_up() {
  if (scroll_row == 0) return;
  // From rows 21 to 24 a step of 20 would stop just short of the top, so those go all the way. Row
  // 25 still steps, to row 5.
  if (scroll_row <= 24) return top();
  scroll_row = std::uint8_t(scroll_row - 20);
  start_address = std::uint16_t(start_address - 20 * kRowWords);
  wait_no_retrace();
  write_start_address();
  // Paces a held key: without the wait, the pages would fly past as fast as the loop runs.
  for (int i = 0; i < 8; ++i) wait_retrace_start();
}

void page_down() {
  if (scroll_row == kLastRow) return;
  // From row 32 a full step would reach 52, past the last row; from 31 it lands on 51 exactly.
  if (scroll_row >= 32) return bottom();
  scroll_row = std::uint8_t(scroll_row + 20);
  start_address = std::uint16_t(start_address + 20 * kRowWords);
  wait_retrace_start();
  write_start_address();
  for (int i = 0; i < 8; ++i) wait_retrace_start();
}

void copy_words(pc::FarPtr from, std::uint16_t to_cell, std::uint16_t words) {
  for (std::uint16_t i = 0; i < words; ++i)
    pc::poke(kTextSegment, std::uint16_t((to_cell + i) * 2), pc::peek(from.seg, std::uint16_t(from.off + i * 2)));
}

}  // namespace

void key_interrupt_handler() {
  std::uint8_t code = pc::inportb(kKeyboardData);
  if (code == kPrefix) {
    extended_prefix = 128;
  } else {
    // Grey Up sends 0xE0 0x48, which sets entry 200, and 0xE0 0xC8 on release, which clears it.
    // Keypad Up, without the prefix, uses entry 72.
    key_state[std::uint8_t((code & 0x7F) + extended_prefix)] = (code & 0x80) ? 0 : 1;
    extended_prefix = 0;
  }
  // Until this acknowledgement the interrupt controller holds back further keyboard interrupts.
  pc::outportb(kPicCommand, kEndOfInterrupt);
}

void hook_keyboard() {
  // No key may interrupt between reading the old vector and replacing it. The old handler is not
  // chained to, so the BIOS receives no keys until unhook_keyboard.
  pc::disable();
  saved_keyboard_vector = pc::getvect(9);
  pc::setvect(9, pc::handler_address(key_interrupt_handler));
  pc::enable();
}

void unhook_keyboard() {
  pc::disable();
  pc::setvect(9, saved_keyboard_vector);
  pc::enable();
}

// The split line has ten bits over three registers: the low eight in 0x18, bit 8 in 0x07 and bit 9
// in 0x09. For 380 (0x17C) bit 9 is cleared, bit 8 stays as the mode set it, and 0x7C goes to
// 0x18.
void set_line_compare(std::uint16_t value) {
  // the overflow bits are only ever cleared, never set
  std::uint8_t max_scan = crtc_read(0x09);
  if (!(value & 0x200)) max_scan = std::uint8_t(max_scan & ~0x40);
  crtc_write(0x09, max_scan);
  std::uint8_t overflow = crtc_read(0x07);
  if (!(value & 0x100)) overflow = std::uint8_t(overflow & ~0x10);
  crtc_write(0x07, overflow);
  crtc_write(0x18, std::uint8_t(value));
}

void run_art_viewer() {
  hook_keyboard();
  set_text_mode();
  hide_cursor();
  wait_retrace_start();
  set_line_compare(380);
  write_start_address();
  wait_retrace_start();
  // Below the split line the CRTC starts again from address 0, so the band has to lie in the first
  // cells.
  copy_words(status_band, 0, kBandWords);
  copy_words(pc::FarPtr{status_band.seg, std::uint16_t(status_band.off + 2 * kBandWords)}, start_address, kArtWords);
  for (;;) {
    pc::spin();
    if (key_state[kUp] || key_state[kPadUp]) {
      row_up();
    } else if (key_state[kDown] || key_state[kPadDown]) {
      row_down();
    } else if (key_state[kHome]) {
      top();
    } else if (key_state[kEnd]) {
      bottom();
    } else if (key_state[kPageUp]) {
      page_up();
    } else if (key_state[kPageDown]) {
      page_down();
    } else if (key_state[kEsc]) {
      break;
    }
  }
  unhook_keyboard();
  // Setting the mode also puts back the CRTC's split line, start address and cursor.
  set_text_mode();
}
