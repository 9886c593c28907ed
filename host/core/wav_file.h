// The sound output as a WAV file: PCM, 16-bit stereo. The header's sizes are written
// when the capture finishes, from the bytes that reached the file. Past 4 GiB (about
// 6.2 hours at 48 kHz) the file becomes RF64: the chunk reserved after the RIFF header
// turns into the ds64 chunk that holds the 64-bit sizes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/core/capture.h"
#include "host/core/file_in_place.h"

namespace host {

constexpr std::size_t kWavHeaderBytes = 80;
// The header for `data_bytes` of sound: RIFF with a JUNK chunk, or RF64 with ds64 when
// the sizes no longer fit 32 bits.
std::array<std::uint8_t, kWavHeaderBytes> wav_header(unsigned rate, std::uint64_t data_bytes);

class WavFile : public Capture {
 public:
  // Throws std::runtime_error when the file cannot be created. The file is written
  // under a temporary name and placed at `path` when finished (host/core/file_in_place.h).
  WavFile(const std::string& path, unsigned rate);
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  bool wants_sound() const override { return true; }
  // Appends `frames` interleaved left / right sample pairs; throws CaptureError when
  // they cannot be written.
  void sound(const std::int16_t* lr, std::size_t frames) override;
  // Fixes up the header for what was written and closes; throws CaptureError when the
  // file is not complete.
  void finish(const pc::Frame&) override;

 private:
  [[noreturn]] void fail(int err);

  std::string path_;
  FileInPlace out_;
  std::FILE* file_;  // out_'s until finished
  unsigned rate_;
  bool failed_ = false;
};

}  // namespace host
