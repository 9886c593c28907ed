#include "host/core/front_ends.h"
#include "host/core/session.h"

namespace host {

int run_headless(const Options& o, const pc::Program& p) {
  constexpr std::uint32_t kMidnight = 0;  // a fixed clock keeps runs reproducible
  Session s(o, p, kMidnight);
  return s.run();
}

}  // namespace host
