// Our RAD player against AdPlug's on any 64 KiB at the tune's segment (an input whose
// first byte is even) or on a module made from the input's bytes (odd): both refuse it,
// or both make the same OPL2 writes in the same ticks for ten seconds of ticks. Ours
// reads nothing outside the segment whatever the bytes (AddressSanitizer watches).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/reference/rad_writes.h"
#include "tests/reference/random_rad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x10000) return 0;
  std::vector<std::uint8_t> module;
  if (data[0] & 1) {
    std::size_t next = 1;
    module = reference::random_rad_module([&] { return next < size ? data[next++] : std::uint8_t(0); });
    if (module.size() > 0x10000) return 0;
  } else {
    module.assign(data, data + size);
  }
  constexpr int kTicks = 500;
  reference::Played ours = reference::play_ours(module, kTicks);
  auto adplug = reference::play_adplug(module, kTicks);
  if (!adplug) return 0;  // AdPlug would crash on it
  std::string difference = reference::first_difference(ours, *adplug);
  if (!difference.empty()) {
    std::fprintf(stderr, "the players differ: %s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
