// The files a person hands the front end to read (a key script, a config file): small
// regular files, read whole. Anything else (a FIFO, a device, a file of gigabytes) is
// refused before a byte is read, so that a run neither blocks nor fills the memory.
#pragma once
#include <cstddef>
#include <string>

namespace host {

constexpr std::size_t kSmallFileLimit = 4 << 20;  // a key script of hours is a few KB

// The whole file; throws std::runtime_error whose what() says why not: errno's text,
// "not a regular file" or "larger than 4 MB".
std::string read_small_file(const std::string& path, std::size_t limit = kSmallFileLimit);

}  // namespace host
