/*
 * Runs a module through one of two RAD players and keeps what reaches the OPL2 as a list that can
 * be compared. Each run builds its own TuneMachine and hands the player's init and tick to play,
 * which cuts the chip's growing write log into ticks. first_difference turns two such lists into
 * one line of text.
 */
#include "tests/reference/rad_writes.h"

#include <algorithm>
#include <cstdio>

#include "players/rad/rad.h"
#include "players/rad/rad_tune.h"
#include "tests/reference/adplug_rad.h"

namespace reference {

TuneMachine::TuneMachine(const std::vector<std::uint8_t>& module) {
  m.ports.map(0x388, 0x389, &opl, "opl2");
  m.mem.fill(pc::FarPtr{kTuneSeg, 0}, 0, 0x10000);
  m.mem.write(pc::FarPtr{kTuneSeg, 0}, module.data(), std::min<std::size_t>(module.size(), 0x10000));
}

namespace {

// Init, then `ticks` ticks, each write numbered by the tick it came in.
template <typename Init, typename Tick>
Played play(TuneMachine& tm, int ticks, Init init, Tick tick) {
  Played played{};
  auto note_tick = [&](int number) {
    // played.writes is as long as the part of the log already numbered, so a call takes only the
    // writes made since the last one.
    for (std::size_t i = played.writes.size(); i < tm.opl.writes.size(); ++i)
      played.writes.push_back({number, tm.opl.writes[i].reg, tm.opl.writes[i].value});
  };
  played.accepted = init(kTuneSeg);
  note_tick(0);
  for (int t = 1; t <= ticks; ++t) {
    tick();
    note_tick(t);
  }
  return played;
}

}  // namespace

Played play_ours(const std::vector<std::uint8_t>& module, int ticks) {
  TuneMachine tm(module);
  return play(tm, ticks, rad_init_player, rad_play_tick);
}

std::optional<Played> play_adplug(const std::vector<std::uint8_t>& module, int ticks) {
  TuneMachine tm(module);
  rad::Tune tune;
  // A module that read_tune refuses is still played, so that AdPlug's own answer to it lands in
  // accepted.
  if (rad::read_tune(kTuneSeg, tune) && adplug_breaks_into_nothing(tune)) return std::nullopt;
  AdplugRad player;
  return play(
      tm, ticks, [&](std::uint16_t seg) { return player.init(seg); }, [&] { player.tick(); });
}

std::string first_difference(const Played& ours, const Played& adplug) {
  char text[160];
  if (ours.accepted != adplug.accepted) {
    std::snprintf(text, sizeof text, "init returns %d here, %d in AdPlug", ours.accepted, adplug.accepted);
    return text;
  }
  const auto& a = ours.writes;
  const auto& b = adplug.writes;
  // With both ends given, mismatch stops at the end of the shorter list. If one list is a prefix
  // of the other, just one iterator is at its end, and show prints "nothing" for that side.
  auto [i, j] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (i == a.end() && j == b.end()) return "";
  auto show = [](const std::vector<TickWrite>& w, std::vector<TickWrite>::const_iterator at) {
    char one[48];
    if (at == w.end()) return std::string("nothing");
    std::snprintf(one, sizeof one, "tick %d %02X=%02X", at->tick, at->reg, at->value);
    return std::string(one);
  };
  std::snprintf(text, sizeof text, "write %zu: %s here, %s in AdPlug", std::size_t(i - a.begin()),
                show(a, i).c_str(), show(b, j).c_str());
  return text;
}

}  // namespace reference
