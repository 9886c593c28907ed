#include "players/midi/opl_voice.h"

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

}  // namespace

int OplFreeVoice() {
  return Oldest([](const OplVoice& v) { return !v.keyed; });
}

int OplChooseVoice(int channel) {
  int v = OplFreeVoice();
  if (v < 0) v = Oldest([](const OplVoice& o) { return o.sustained; });
  if (v < 0) v = Oldest([](const OplVoice& o) { return o.second; });
  if (v < 0) v = Oldest([](const OplVoice& o) { return Earlier(o) && Drum(o); });
  if (v < 0) v = Oldest(Earlier);
  if (v < 0 && channel != kPercussionChannel) v = Oldest(Drum);
  return v;
}

}  // namespace midi
