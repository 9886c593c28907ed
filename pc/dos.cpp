#include "pc/dos.h"

#include <string>

#include "pc/bios_data.h"
#include "pc/machine.h"
#include "pc/pit.h"

namespace pc {

namespace {

constexpr std::uint16_t kDosSeg = 0x0070;
constexpr std::uint16_t kBreakSeen = 0x0000;  // DOS's own flag: its INT 1Bh saw Ctrl-Break
constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint16_t kInvalidFunction = 1, kInvalidHandle = 6, kNoMemory = 8;
constexpr std::uint16_t kStdout = 1, kStderr = 2;

// --- the keyboard, through the keyboard BIOS ---

// The next key in the BIOS buffer, if there is one; it stays there.
bool peek_key(Machine& m, std::uint16_t& word) {
  Regs r;
  r.ax = 0x0100;
  m.interrupt(0x16, r);
  word = r.ax;
  return !r.zero;
}

void take_key(Machine& m) {
  Regs r;
  r.ax = 0x0000;
  m.interrupt(0x16, r);
}

// Ctrl-C typed or Ctrl-Break pressed: DOS drops the key (after a break, all the keys
// typed ahead) and calls INT 23h.
void check_ctrl_c(Machine& m) {
  std::uint8_t& dos_flag = m.mem.b(kDosSeg, kBreakSeen);
  std::uint8_t& bios_flag = m.mem.b(bda::kSeg, bda::kBreak);
  std::uint16_t key = 0;
  if (dos_flag || (bios_flag & 0x80)) {
    dos_flag = 0;
    bios_flag &= 0x7F;
    while (peek_key(m, key)) take_key(m);
  } else if (peek_key(m, key) && std::uint8_t(key) == kCtrlC) {
    take_key(m);
  } else {
    return;
  }
  Regs r;
  m.interrupt(0x23, r);
}

// --- standard output: to the host as it is, and to the screen through the BIOS teletype ---

void write_stdout(Machine& m, const std::string& bytes) {
  if (m.on_stdout) m.on_stdout(bytes);
  for (char c : bytes) {
    Regs r;
    r.ax = std::uint16_t(0x0E00 | std::uint8_t(c));
    r.bx = 0x0007;  // page 0, grey (for graphics modes)
    m.interrupt(0x10, r);
  }
}

std::string read_bytes(Machine& m, FarPtr at, std::size_t n) {
  std::string s(n, '\0');
  m.mem.read(at, s.data(), n);
  return s;
}

std::string read_dollar_string(Machine& m, FarPtr at) {
  std::string s;
  for (std::uint16_t off = at.off; m.mem.b(at.seg, off) != '$'; ++off) s += char(m.mem.b(at.seg, off));
  return s;
}

// --- time of day, from the BIOS tick count ---

void time_of_day(Machine& m, Regs& r) {
  std::uint64_t ticks = m.mem.d(bda::kSeg, bda::kTicks);
  std::uint64_t hundredths = ticks * 65536 * 100 / Pit::kInputHz;
  r.set_dl(std::uint8_t(hundredths % 100));
  r.set_dh(std::uint8_t(hundredths / 100 % 60));
  r.set_cl(std::uint8_t(hundredths / 6000 % 60));
  r.set_ch(std::uint8_t(hundredths / 360000));
}

// --- memory: blocks from the free pool after the program ---

void allocate(Machine& m, Regs& r) {
  std::uint16_t free = std::uint16_t(m.dos.pool_end - m.dos.pool_next);
  if (r.bx > free) {
    r.carry = true;
    r.ax = kNoMemory;
    r.bx = free;
    return;
  }
  r.ax = m.dos.pool_next;
  m.dos.pool_next = std::uint16_t(m.dos.pool_next + r.bx);
}

void write_handle(Machine& m, Regs& r) {
  if (r.bx != kStdout && r.bx != kStderr) {
    r.carry = true;
    r.ax = kInvalidHandle;
    return;
  }
  write_stdout(m, read_bytes(m, FarPtr{r.ds, r.dx}, r.cx));
  r.ax = r.cx;
}

void dos_service(Machine& m, Regs& r) {
  std::uint8_t function = r.ah();
  r.carry = false;
  if (function >= 0x01 && function <= 0x0C) check_ctrl_c(m);
  std::uint16_t key = 0;
  switch (function) {
    case 0x02:
      write_stdout(m, std::string(1, char(r.dl())));
      r.set_al(r.dl());
      break;
    case 0x09:
      write_stdout(m, read_dollar_string(m, FarPtr{r.ds, r.dx}));
      r.set_al('$');
      break;
    case 0x0B:
      r.set_al(peek_key(m, key) ? 0xFF : 0x00);
      break;
    case 0x25:
      m.set_vector(r.al(), FarPtr{r.ds, r.dx});
      break;
    case 0x2C:
      time_of_day(m, r);
      break;
    case 0x30:
      r.ax = 0x0005;  // 5.0
      r.bx = 0xFF00;
      r.cx = 0;
      break;
    case 0x35: {
      FarPtr v = m.vector(r.al());
      r.es = v.seg;
      r.bx = v.off;
      break;
    }
    case 0x40:
      write_handle(m, r);
      break;
    case 0x48:
      allocate(m, r);
      break;
    case 0x49:  // blocks go back to DOS when the program ends
      break;
    case 0x4C:
      m.exit(r.al());
    case 0x62:
      r.bx = m.dos.psp;
      break;
    default:
      r.carry = true;
      r.ax = kInvalidFunction;
      break;
  }
}

}  // namespace

void install_dos(Machine& m) {
  m.mem.b(kDosSeg, kBreakSeen) = 0;
  m.set_vector(0x21, m.cpu.add_routine(kDosSeg, [&m](Regs& r) {
    m.wait(Machine::kDosCallTime);
    dos_service(m, r);
  }));
  // INT 20h, and Ctrl-C unless the program takes it: the program ends
  FarPtr end = m.cpu.add_routine(kDosSeg, [&m](Regs&) { m.exit(0); });
  m.set_vector(0x20, end);
  m.set_vector(0x23, end);
  m.set_vector(0x1B, m.cpu.add_routine(kDosSeg, [&m](Regs&) { m.mem.b(kDosSeg, kBreakSeen) = 1; }));
}

}  // namespace pc
