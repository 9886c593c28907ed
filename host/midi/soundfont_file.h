// Whether a file is a SoundFont 2 file, as its first bytes say: the synthesizer loads
// only such a file (FluidSynth would hand anything else to its DLS reader, which prints
// lines of its own), and the front end checks the one the user names before a run.
#pragma once
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace host {

// Why `path` is no SoundFont 2 file ("" when it starts like one).
inline std::string soundfont_fault(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::strerror(errno);
  char head[12] = {};
  std::size_t n = std::fread(head, 1, sizeof head, f);
  int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (err) return std::strerror(err);
  if (n < sizeof head || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "sfbk", 4) != 0)
    return "not a SoundFont 2 file";
  return "";
}

}  // namespace host
