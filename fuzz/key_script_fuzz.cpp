// The key script parser (--keys): any text is read or refused with a ScriptError.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/core/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    host::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const host::ScriptError&) {
  }
  return 0;
}
