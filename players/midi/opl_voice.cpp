#include "players/midi/opl_voice.h"

namespace midi {

OplVoice g_opl_voice[kOplVoices];

namespace {

// Channel 1 carries the lead most often, then the drums, then the rest in order.
int Rank(int channel) { return channel == kPercussionChannel ? 1 : 2 * channel; }

// The oldest voice that passes `take`, or -1.
template <typename Take>
int Oldest(Take take) {
  int best = -1;
  for (int v = 0; v < kOplVoices; ++v)
    if (take(g_opl_voice[v]) && (best < 0 || g_opl_voice[v].age < g_opl_voice[best].age)) best = v;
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
  if (v >= 0) return v;
  int victim = 0;
  for (const OplVoice& o : g_opl_voice)
    if (Rank(o.channel) > Rank(victim)) victim = o.channel;
  if (Rank(victim) < Rank(channel)) return -1;
  int top = -1, count = 0;
  for (int i = 0; i < kOplVoices; ++i) {
    const OplVoice& o = g_opl_voice[i];
    if (o.channel != victim) continue;
    ++count;
    if (top < 0 || o.pitch > g_opl_voice[top].pitch ||
        (o.pitch == g_opl_voice[top].pitch && o.age > g_opl_voice[top].age))
      top = i;
  }
  return Oldest([&](const OplVoice& o) { return o.channel == victim && (count == 1 || &o != &g_opl_voice[top]); });
}

}  // namespace midi
