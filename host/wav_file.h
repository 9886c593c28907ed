// The sound output as a WAV file: RIFF, PCM, 16-bit stereo. The header's sizes are
// written when the file is closed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavFile {
 public:
  // Throws std::runtime_error when the file cannot be created.
  WavFile(const std::string& path, unsigned rate);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Appends `frames` interleaved left / right sample pairs.
  void write(const std::int16_t* lr, std::size_t frames);
  // Fixes up the header and closes; throws std::runtime_error on a write error.
  void close();

 private:
  std::string path_;
  std::FILE* file_;
  std::uint64_t data_bytes_ = 0;
  unsigned rate_;
  bool failed_ = false;
};

}  // namespace host
