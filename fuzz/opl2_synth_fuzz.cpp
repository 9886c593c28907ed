// Our FM synthesis against the oracle (the library core it replaced) on any register
// stream: the input is read three bytes to a write (gap, register, value) and both
// make the samples up to 4096 past the last write; the first that differs stops
// the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/oracle/opl2_streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Opl2Stream s = stream_from_bytes(data, size);
  std::uint64_t samples = (s.empty() ? 0 : s.back().sample) + 4096;
  Opl2Comparison c = compare(s, samples);
  if (c.differ_at != samples) {
    std::fprintf(stderr, "the synthesis and the oracle differ at sample %llu\n",
                 static_cast<unsigned long long>(c.differ_at));
    std::abort();
  }
  return 0;
}
