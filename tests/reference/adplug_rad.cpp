#include "tests/reference/adplug_rad.h"

#include <adplug/fprovide.h>
#include <adplug/opl.h>
#include <adplug/rad2.h>
#include <binstr.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pc/pc.h"
#include "players/opl/opl_write.h"

// 2.3.3 leaves some of its player unset: the registers of an instrument the tune does
// not define, the pitch and tone slide of a channel that has played no note. With
// every allocation zeroed (all forms of new, so that each pairs with its delete) these
// read 0, which is what our player gives them.
namespace {
void* zeroed(std::size_t n) noexcept { return std::calloc(n ? n : 1, 1); }
void* zeroed_or_throw(std::size_t n) {
  if (void* p = zeroed(n)) return p;
  throw std::bad_alloc();
}
}  // namespace
void* operator new(std::size_t n) { return zeroed_or_throw(n); }
void* operator new[](std::size_t n) { return zeroed_or_throw(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return zeroed(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return zeroed(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace reference {

namespace {

constexpr std::uint16_t kOplAddress = 0x388;
constexpr int kChannels = 9;

void opl_write(std::uint8_t reg, std::uint8_t value) { opl::Write(kOplAddress, reg, value); }

// The tune as AdPlug reads a file: the whole 64 KiB of its segment (a module's
// pattern offsets are 16 bits, so it cannot reach further).
class SegmentFile : public CFileProvider {
 public:
  explicit SegmentFile(std::uint16_t segment) : bytes_(0x10000) {
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = pc::peekb(segment, std::uint16_t(i));
  }
  binistream* open(std::string) const override { return new binisstream(bytes_.data(), bytes_.size()); }
  void close(binistream* f) const override { delete f; }

 private:
  mutable std::vector<std::uint8_t> bytes_;
};

}  // namespace

// AdPlug 2.3.3 lays a version 1 tune out for an OPL3 in four-operator fashion: tune
// channels 0-2 on the first register set's channels 3-5, channels 3-8 on the second
// set's channels 3-8. This chip folds that back onto the one OPL2, each tune channel
// on its own channel, and drops what only an OPL3 has.
class AdplugRad::Chip : public Copl {
 public:
  void write(int reg, int val) override {
    int channel = -1;
    if (reg >= 0xA0 && reg <= 0xC8 && (reg & 0x0F) < kChannels) {
      channel = target(reg & 0x0F);
      if (channel < 0) return;
      if ((reg & 0xF0) == 0xC0) val &= 0x0F;  // the OPL3's output bits
      opl_write(std::uint8_t((reg & 0xF0) | channel), std::uint8_t(val));
    } else if (reg >= 0x20 && reg <= 0xF5 && (reg & 0xE0) != 0xA0 && (reg & 0xE0) != 0xC0) {
      int slot = reg & 0x1F;
      if (slot % 8 >= 6) return;
      channel = target(slot / 8 * 3 + slot % 8 % 3);
      if (channel < 0) return;
      int carrier = slot % 8 >= 3 ? 3 : 0;
      opl_write(std::uint8_t((reg & 0xE0) | (channel / 3 * 8 + channel % 3 + carrier)), std::uint8_t(val));
    } else if (currChip == 0 && reg < 0x20) {
      opl_write(std::uint8_t(reg), std::uint8_t(val));
    } else if (currChip == 0 && reg == 0xBD) {
      opl_write(std::uint8_t(reg), std::uint8_t(val));
    }
  }
  void init() override {
    for (int reg = 0x01; reg <= 0xF5; ++reg) opl_write(std::uint8_t(reg), 0);
  }

 private:
  // The OPL2 channel for an OPL3 channel of the current register set, or -1.
  int target(int channel) const {
    if (currChip == 0) return channel >= 3 && channel <= 5 ? channel - 3 : -1;
    return channel >= 3 ? channel : -1;
  }
};

AdplugRad::AdplugRad() : chip_(std::make_unique<Chip>()) {}
AdplugRad::~AdplugRad() = default;

int AdplugRad::init(std::uint16_t segment) {
  player_.reset();
  chip_->init();
  char header[17];
  for (std::size_t i = 0; i < sizeof header; ++i) header[i] = char(pc::peekb(segment, std::uint16_t(i)));
  if (std::memcmp(header, "RAD ", 4) != 0 || header[16] != 0x10) return 0;
  auto p = std::make_unique<Crad2Player>(chip_.get());
  if (!p->load("tune.rad", SegmentFile(segment))) return 0;
  player_ = std::move(p);
  return 1;
}

void AdplugRad::tick() {
  if (player_) player_->update();
}

bool adplug_breaks_into_nothing(const rad::Tune& t) {
  bool empty_entry = false;
  for (int i = 0; i < (t.order_count ? t.order_count : 1); ++i) {
    std::uint8_t entry = rad::byte_at(t, t.orders + std::uint32_t(i));
    if (entry & 0x80) entry = rad::byte_at(t, t.orders + std::uint32_t(entry & 0x7F)) & 0x7F;
    empty_entry |= entry >= rad::kPatterns || t.pattern[entry] == 0;
  }
  if (!empty_entry) return false;
  for (std::uint16_t pattern : t.pattern) {
    for (std::uint32_t at = pattern, line_end = 0; at && !line_end;) {
      line_end = rad::byte_at(t, at++) & 0x80;
      for (bool last = false; !last;) {
        rad::Cell c = rad::read_cell(t, at);
        if (c.effect == 0xD && c.param > 0 && c.param < rad::kLines) return true;
        last = c.last;
      }
    }
  }
  return false;
}

}  // namespace reference
