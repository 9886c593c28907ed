/*
 * Runs a program on a machine from load to exit. run_program makes the machine current through a
 * Run, builds the PSP, lets load() append data behind it with image_place, then closes the image,
 * sizes the pool and calls main(). The cursor m.dos.image_next links these steps, so their order
 * matters.
 */
#include "pc/program.h"
#include "pc/run.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"

namespace pc {

namespace {
constexpr std::uint16_t kPspSeg = 0x0200;           // below it: vectors, BIOS data, DOS
constexpr std::uint16_t kConventionalEnd = 0xA000;  // the VGA window starts here

struct KeptValue {
  void* global;
  std::vector<unsigned char> bytes;
};

// A function-local static exists from its first use, so StartValues globals in other files can
// register during static initialisation in any order.
std::vector<KeptValue>& kept_values() {
  static std::vector<KeptValue> kept;
  return kept;
}

}  // namespace

void StartValues::keep(void* global, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(global);
  kept_values().push_back(KeptValue{global, std::vector<unsigned char>(bytes, bytes + size)});
}

Run::Run(Machine& m)
    : previous_(Machine::current_), previous_memory_(detail::run_memory), previous_clock_(detail::run_clock) {
  // Nesting on the same machine is allowed. The throw comes before anything is changed, so the
  // outer run stays intact.
  if (previous_ && previous_ != &m) throw std::logic_error("a run on another machine is under way");
  Machine::current_ = &m;
  detail::run_memory = m.mem.data();
  detail::run_clock = &m.clock_;
  for (const KeptValue& k : kept_values()) std::memcpy(k.global, k.bytes.data(), k.bytes.size());
}

Run::~Run() {
  Machine::current_ = previous_;
  detail::run_memory = previous_memory_;
  detail::run_clock = previous_clock_;
}

FarPtr image_place(const void* data, std::size_t n, unsigned phase) {
  Machine& m = Machine::current();
  if (m.dos.image_closed) throw std::logic_error("image_place after the program started");
  std::uint32_t at = m.dos.image_next;
  while (at % 16 != phase % 16) ++at;
  // Offsets are 16 bits from the PSP's base: with the PSP at 0x200 the image may reach up to
  // linear 0x12000.
  if (at + n > (std::uint32_t(m.dos.psp) << 4) + 0x10000)
    throw std::length_error("program image larger than 64 KiB");
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) m.mem.at(std::uint32_t(at + i)) = bytes[i];
  m.dos.image_next = std::uint32_t(at + n);
  // the code segment is the PSP's: offsets within it address the whole image
  return FarPtr{m.dos.psp, std::uint16_t(at - (std::uint32_t(m.dos.psp) << 4))};
}

static void build_psp(Machine& m) {
  m.dos.psp = kPspSeg;
  FarPtr psp{kPspSeg, 0};
  m.mem.fill(psp, 0, 0x100);
  m.mem.b(kPspSeg, 0) = 0xCD;  // INT 20h, as every PSP starts
  m.mem.b(kPspSeg, 1) = 0x20;
  const std::string& tail = m.config().command_tail;
  // With 126 characters the closing 0x0D lands at 0xFF, the PSP's last byte.
  std::size_t n = std::min<std::size_t>(tail.size(), 126);
  m.mem.b(kPspSeg, 0x80) = std::uint8_t(n);
  m.mem.write(FarPtr{kPspSeg, 0x81}, tail.data(), n);
  m.mem.b(kPspSeg, std::uint16_t(0x81 + n)) = 0x0D;
  m.dos.image_next = (std::uint32_t(kPspSeg) << 4) + 0x100;
  m.dos.image_closed = false;
}

int run_program(Machine& m, const Program& p) {
  Run run(m);
  build_psp(m);
  if (p.load) p.load();
  m.dos.image_closed = true;
  // the program's block ends at the paragraph after its image; the rest is the pool
  std::uint16_t end = std::uint16_t((m.dos.image_next + 15) >> 4);
  m.dos.pool_next = end;
  // A kilobyte is 64 paragraphs; the sum stays in 32 bits so that it is capped before narrowing.
  std::uint32_t want = std::uint32_t(end) + m.config().free_memory_kb * 64u;
  m.dos.pool_end = std::uint16_t(std::min<std::uint32_t>(want, kConventionalEnd));
  try {
    p.main();
  } catch (const ProgramExit& e) {
    // Only the low byte survives, so exit code 256 returns 0.
    return e.code & 0xFF;
  }
  return 0;
}

}  // namespace pc
