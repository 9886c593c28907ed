// The front end's command line: the input is its words, separated by NUL bytes; every
// line is read or refused with an OptionError (no config file is read).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.emplace_back();
    else args.back() += char(data[i]);
  }
  // words that name files to read are left out: the parser alone is fuzzed
  for (std::string& a : args)
    if (a.starts_with("--keys=@") || a.starts_with("--config")) a.clear();
  try {
    host::parse_options(args, "");
  } catch (const host::OptionError&) {
  }
  return 0;
}
