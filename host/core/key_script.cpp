/*
 * Turns script text into a time-ordered list of key changes and plays such a list on the emulated
 * keyboard. The parser cuts the text at separators, lets each entry append its presses and
 * releases, and sorts the whole at the end. The player gives the list to one scheduler timer that
 * re-arms itself from event to event, so it expects the list in time order.
 */
#include "host/core/key_script.h"

#include <algorithm>
#include <string>

#include "host/core/keynames.h"
#include "host/core/when.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "text/excerpt.h"

namespace host {

namespace {

bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void add_entry(std::string_view entry, std::vector<KeyEvent>& out) {
  auto fail = [&] { throw ScriptError("bad key event '" + tools::excerpt(entry) + "'"); };
  std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) fail();
  std::optional<When> when = parse_when(entry.substr(0, colon));
  std::string_view key = entry.substr(colon + 1);
  bool press = true, release = true;
  if (!key.empty() && key[0] == '+') release = false, key.remove_prefix(1);
  else if (!key.empty() && key[0] == '-') press = false, key.remove_prefix(1);
  std::optional<KeyChord> chord = parse_key(key);
  if (!when || !chord) fail();
  pc::Time t = when_time(*when);
  if (press) {
    for (std::uint16_t mod : chord->modifiers) out.push_back({t, mod, true});
    out.push_back({t, chord->code, true});
  }
  if (release) {
    // A tap is let go kTapLength after its press, a lone release at the entry's own time:
    // `2.5:ctrl+a` gives ctrl and a down at 2.5 s, a and ctrl up at 2.55 s.
    pc::Time up = press ? t + kTapLength : t;
    out.push_back({up, chord->code, false});
    for (auto it = chord->modifiers.rbegin(); it != chord->modifiers.rend(); ++it) out.push_back({up, *it, false});
  }
}

}  // namespace

std::vector<KeyEvent> parse_key_script(std::string_view script) {
  std::vector<KeyEvent> events;
  std::size_t i = 0;
  while (i < script.size()) {
    if (is_separator(script[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < script.size() && !is_separator(script[end])) ++end;
    add_entry(script.substr(i, end - i), events);
    i = end;
  }
  // Taps at 1.00 and 1.02 s are appended as 1.00, 1.05, 1.02, 1.07, so the list needs sorting.
  std::stable_sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) { return a.time < b.time; });
  return events;
}

void play_keys(pc::Machine& m, std::vector<KeyEvent> events, pc::Time after) {
  if (events.empty()) return;
  pc::Time first = events.front().time + after;
  pc::Scheduler::Timer& timer = m.sched.add([] {});
  // The timer exists before its callback is set, because the callback captures the timer to re-arm
  // it.
  timer.fire = [&m, &timer, events = std::move(events), after, next = std::size_t(0)]() mutable {
    pc::Time t = events[next].time;
    for (; next < events.size() && events[next].time == t; ++next) {
      if (events[next].down) m.keyboard->key_down(events[next].code);
      else m.keyboard->key_up(events[next].code);
    }
    if (next < events.size()) timer.at(events[next].time + after);
  };
  timer.at(first);
}

}  // namespace host
