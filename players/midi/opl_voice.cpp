#include "players/midi/opl_voice.h"

#include <algorithm>

#include "pc/program.h"

namespace midi {

OplVoice g_opl_voice[kOplVoices];
std::uint32_t g_opl_moment = 0;
const pc::StartValues kStart{g_opl_voice, g_opl_moment};

namespace {

// The oldest voice that passes `take`, or -1.
template <typename Take>
int Oldest(Take take) {
  int best = -1;
  for (int v = 0; v < kOplVoices; ++v)
    if (take(g_opl_voice[v]) && (best < 0 || g_opl_voice[v].age < g_opl_voice[best].age)) best = v;
  return best;
}

bool Earlier(const OplVoice& o) { return o.moment != g_opl_moment; }
bool Drum(const OplVoice& o) { return o.channel == kPercussionChannel; }

// Its attenuation now, in dB, rounded to whole dB so that near equals go by age.
int Quietness(const OplVoice& o) {
  float fall = std::min(o.fall_db * float(g_opl_moment - o.moment), o.floor_db);
  return int(o.level_db + fall);
}

// A held note of a chord with notes of its channel both above and below it: the
// inner voices go before the chord's bass and top.
bool Inner(const OplVoice& o) {
  bool above = false, below = false;
  for (const OplVoice& p : g_opl_voice) {
    if (!p.keyed || p.channel != o.channel || p.second) continue;
    above = above || p.note > o.note;
    below = below || p.note < o.note;
  }
  return above && below;
}

// The lowest or the highest pitched note sounding of all channels: the bass line and
// the top of the tune, which go last.
bool Outer(const OplVoice& o) {
  if (Drum(o)) return false;
  bool lowest = true, highest = true;
  for (const OplVoice& p : g_opl_voice) {
    if (!p.keyed || Drum(p) || &p == &o) continue;
    lowest = lowest && p.note > o.note;
    highest = highest && p.note < o.note;
  }
  return lowest || highest;
}

// The bass and the top count as this much louder than they are: they give way only
// once they have faded well under the other notes.
constexpr int kOuterDb = 12;

// Of the notes keyed before this tick, the quietest (the bass and the top of all that
// sound counted kOuterDb louder), of equals an inner voice of a chord, then the
// oldest; or -1.
int Quietest() {
  int best = -1;
  for (int v = 0; v < kOplVoices; ++v) {
    const OplVoice& o = g_opl_voice[v];
    if (!Earlier(o)) continue;
    if (best < 0) {
      best = v;
      continue;
    }
    const OplVoice& b = g_opl_voice[best];
    int q = Quietness(o) - (Outer(o) ? kOuterDb : 0), qb = Quietness(b) - (Outer(b) ? kOuterDb : 0);
    bool inner = Inner(o), inner_b = Inner(b);
    if (q != qb ? q > qb : inner != inner_b ? inner : o.age < b.age) best = v;
  }
  return best;
}

}  // namespace

int OplFreeVoice() {
  return Oldest([](const OplVoice& v) { return !v.keyed; });
}

int OplChooseVoice(int channel) {
  int v = OplFreeVoice();
  if (v < 0) v = Oldest([](const OplVoice& o) { return o.sustained; });
  if (v < 0) v = Oldest([](const OplVoice& o) { return o.second; });
  if (v < 0) v = Quietest();
  if (v < 0) v = Oldest([](const OplVoice& o) { return !Drum(o) && Inner(o); });
  if (v < 0 && channel != kPercussionChannel) v = Oldest(Drum);
  return v;
}

}  // namespace midi
