// The options of a program's run as the headless front end makes it, inside this
// process: its keys from a key script, ended by a time limit.
#pragma once
#include "host/core/options.h"

inline host::Options HeadlessWalk(const char* keys, double until_s) {
  host::Options o;
  o.headless = true;
  o.keys = host::parse_key_script(keys);
  o.until = host::When{host::When::kSeconds, pc::Time(until_s * double(pc::kSecond))};
  return o;
}
