#include "pc/bios_keyboard.h"

#include "pc/bios_data.h"
#include "pc/bios_keymap.h"
#include "pc/machine.h"

namespace pc {

namespace {


// shift flags (0x417)
constexpr std::uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
                       kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
// keys held (0x418): left Ctrl and Alt, and each lock key under the bit of its lock
constexpr std::uint8_t kLeftCtrlHeld = 0x01, kLeftAltHeld = 0x02;
// keyboard mode (0x496)
constexpr std::uint8_t kGreySeen = 0x02, kRightCtrlHeld = 0x04, kRightAltHeld = 0x08;

constexpr std::uint8_t kGreyPrefix = 0xE0;
constexpr std::uint8_t kCtrlMake = 0x1D, kLeftShiftMake = 0x2A, kRightShiftMake = 0x36, kAltMake = 0x38,
                       kCapsMake = 0x3A, kNumMake = 0x45, kScrollMake = 0x46, kInsertMake = 0x52;

std::uint8_t& byte_at(Machine& m, std::uint16_t off) { return m.mem.b(bda::kSeg, off); }
std::uint16_t word_at(Machine& m, std::uint16_t off) { return m.mem.w(bda::kSeg, off); }

void set_bits(std::uint8_t& b, std::uint8_t bits, bool on) { b = std::uint8_t(on ? b | bits : b & ~bits); }

// --- the buffer: a ring of words between the start and end pointers ---

std::uint16_t next_slot(Machine& m, std::uint16_t slot) {
  slot = std::uint16_t(slot + 2);
  return slot == word_at(m, bda::kBufferEnd) ? word_at(m, bda::kBufferStart) : slot;
}

bool buffer_empty(Machine& m) { return word_at(m, bda::kBufferHead) == word_at(m, bda::kBufferTail); }

void store_key(Machine& m, std::uint16_t word) {
  std::uint16_t tail = word_at(m, bda::kBufferTail);
  std::uint16_t next = next_slot(m, tail);
  if (next == word_at(m, bda::kBufferHead)) return;  // full: the key is lost
  m.mem.set_w(bda::kSeg, tail, word);
  m.mem.set_w(bda::kSeg, bda::kBufferTail, next);
}

std::uint16_t take_key(Machine& m) {
  std::uint16_t head = word_at(m, bda::kBufferHead);
  std::uint16_t word = word_at(m, head);
  m.mem.set_w(bda::kSeg, bda::kBufferHead, next_slot(m, head));
  return word;
}

// --- INT 9 ---

// Shift, Ctrl and Alt: true when the byte was one of them.
bool track_shifts(Machine& m, std::uint8_t make, bool release, bool grey) {
  std::uint8_t& flags = byte_at(m, bda::kShiftFlags);
  std::uint8_t& held = byte_at(m, bda::kShiftHeld);
  std::uint8_t& mode = byte_at(m, bda::kKeyboardMode);
  switch (make) {
    case kLeftShiftMake:
    case kRightShiftMake:
      // the shifts the keyboard adds around grey keys are not the user's
      if (!grey) set_bits(flags, make == kLeftShiftMake ? kLeftShift : kRightShift, !release);
      return true;
    case kCtrlMake:
      set_bits(grey ? mode : held, grey ? kRightCtrlHeld : kLeftCtrlHeld, !release);
      set_bits(flags, kCtrl, (held & kLeftCtrlHeld) || (mode & kRightCtrlHeld));
      return true;
    case kAltMake:
      set_bits(grey ? mode : held, grey ? kRightAltHeld : kLeftAltHeld, !release);
      set_bits(flags, kAlt, (held & kLeftAltHeld) || (mode & kRightAltHeld));
      return true;
    default:
      return false;
  }
}

// Caps, Num and Scroll Lock toggle on the press, not on the keyboard's repeats.
bool track_locks(Machine& m, std::uint8_t make, bool release, bool grey) {
  std::uint8_t lock = 0;
  if (make == kCapsMake) lock = kCapsLock;
  if (make == kNumMake) lock = kNumLock;
  if (make == kScrollMake && !grey) lock = kScrollLock;
  if (!lock) return false;
  std::uint8_t& held = byte_at(m, bda::kShiftHeld);
  if (!release && !(held & lock)) byte_at(m, bda::kShiftFlags) ^= lock;
  set_bits(held, lock, !release);
  return true;
}

void ctrl_break(Machine& m) {
  m.mem.set_w(bda::kSeg, bda::kBufferHead, word_at(m, bda::kBufferTail));
  byte_at(m, bda::kBreak) |= 0x80;
  Regs r;
  m.interrupt(0x1B, r);
  store_key(m, 0x0000);  // wakes a program that waits for a key
}

void translate(Machine& m, std::uint8_t make, bool grey) {
  std::uint8_t flags = byte_at(m, bda::kShiftFlags);
  if ((flags & kCtrl) && grey && make == kScrollMake) {
    ctrl_break(m);
    return;
  }
  const KeyWords* w = key_words(make, grey);
  if (!w) return;
  bool shifted = flags & (kLeftShift | kRightShift);
  bool keypad = !grey && is_keypad_digit(make);
  if (keypad && (flags & kNumLock)) shifted = !shifted;  // the digits instead of the arrows
  if (!grey && is_letter(make) && (flags & kCapsLock)) shifted = !shifted;
  if (make == kInsertMake && !(keypad && shifted) && !(flags & (kCtrl | kAlt)))
    byte_at(m, bda::kShiftFlags) ^= kInsert;
  std::uint16_t word = shifted ? w->shift : w->normal;
  if (flags & kCtrl) word = w->ctrl;
  if (flags & kAlt) word = w->alt;
  if (word) store_key(m, word);
}

void keyboard_interrupt(Machine& m) {
  std::uint8_t byte = m.in(0x60);
  std::uint8_t& mode = byte_at(m, bda::kKeyboardMode);
  if (byte == kGreyPrefix) {
    mode |= kGreySeen;
  } else {
    bool grey = mode & kGreySeen;
    mode &= std::uint8_t(~kGreySeen);
    std::uint8_t make = byte & 0x7F;
    bool release = byte & 0x80;
    if (!track_shifts(m, make, release, grey) && !track_locks(m, make, release, grey) && !release)
      translate(m, make, grey);
  }
  m.out(0x20, 0x20);
}

// --- INT 16h ---

// The words of the old keyboard BIOS: grey keys without their 0xE0.
std::uint16_t plain_key(std::uint16_t word) {
  std::uint8_t c = std::uint8_t(word), scan = std::uint8_t(word >> 8);
  if (scan == 0xE0) scan = c == '/' ? 0x35 : 0x1C;  // keypad / and Enter
  if (c == 0xE0 && scan != 0) c = 0;
  return std::uint16_t(scan << 8 | c);
}

void wait_for_key(Machine& m) {
  m.sti();
  while (buffer_empty(m)) m.halt();
}

void keyboard_service(Machine& m, Regs& r) {
  std::uint8_t function = r.ah();
  bool enhanced = function & 0x10;  // 10h, 11h: the grey keys keep their 0xE0
  switch (function) {
    case 0x00:
    case 0x10:
      wait_for_key(m);
      r.ax = take_key(m);
      if (!enhanced) r.ax = plain_key(r.ax);
      break;
    case 0x01:
    case 0x11:
      m.sti();
      r.zero = buffer_empty(m);
      if (!r.zero) {
        std::uint16_t word = word_at(m, word_at(m, bda::kBufferHead));
        r.ax = enhanced ? word : plain_key(word);
      }
      break;
    case 0x02:
      r.set_al(byte_at(m, bda::kShiftFlags));
      break;
    default:
      break;
  }
}

}  // namespace

void install_bios_keyboard(Machine& m) {
  m.set_vector(0x09, m.cpu.add_routine(kBiosSeg, [&m](Regs&) { keyboard_interrupt(m); }));
  m.set_vector(0x16, m.cpu.add_routine(kBiosSeg, [&m](Regs& r) {
    m.wait(Machine::kBiosCallTime);
    keyboard_service(m, r);
  }));
}

}  // namespace pc
