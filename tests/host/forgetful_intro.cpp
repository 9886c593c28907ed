// FORGETFUL: a program with two counters that each run moves on; it lists one with
// the start values and leaves the other out, for start_values_test.cpp to find.
#include "tests/host/forgetful_intro.h"

#include "pc/pc.h"

std::uint16_t kept_count = 0;
std::uint16_t forgotten_count = 0;
const pc::StartValues kStart{kept_count};

namespace {

void ForgetfulMain() {
  ++kept_count;
  ++forgotten_count;
  pc::outportb(0x80, std::uint8_t(kept_count));  // a POST code, so that time passes
}

}  // namespace

const pc::Program Forgetful{"FORGETFUL", nullptr, ForgetfulMain};
