#include "host/core/wav_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace host {

namespace {

constexpr unsigned kChannels = 2, kBytesPerSample = 2, kFrameBytes = kChannels * kBytesPerSample;
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;  // an RF64 size field: see ds64
constexpr std::size_t kDs64At = 12, kFmtAt = 48, kDataAt = 72;

void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put_id(std::uint8_t* p, const char id[5]) { std::memcpy(p, id, 4); }

}  // namespace

std::array<std::uint8_t, kWavHeaderBytes> wav_header(unsigned rate, std::uint64_t data_bytes) {
  std::array<std::uint8_t, kWavHeaderBytes> h{};
  std::uint64_t riff_bytes = kWavHeaderBytes - 8 + data_bytes;
  bool rf64 = riff_bytes > std::numeric_limits<std::uint32_t>::max();
  put_id(&h[0], rf64 ? "RF64" : "RIFF");
  put32(&h[4], rf64 ? kUnknown : std::uint32_t(riff_bytes));
  put_id(&h[8], "WAVE");
  // the chunk that holds the 64-bit sizes once they are needed; until then a JUNK chunk
  // every reader skips
  put_id(&h[kDs64At], rf64 ? "ds64" : "JUNK");
  put32(&h[kDs64At + 4], 28);
  if (rf64) {
    put64(&h[kDs64At + 8], riff_bytes);
    put64(&h[kDs64At + 16], data_bytes);
    put64(&h[kDs64At + 24], data_bytes / kFrameBytes);
    // and no table of further long chunks
  }
  put_id(&h[kFmtAt], "fmt ");
  put32(&h[kFmtAt + 4], 16);
  put16(&h[kFmtAt + 8], 1);  // PCM
  put16(&h[kFmtAt + 10], kChannels);
  put32(&h[kFmtAt + 12], rate);
  put32(&h[kFmtAt + 16], rate * kFrameBytes);
  put16(&h[kFmtAt + 20], kFrameBytes);
  put16(&h[kFmtAt + 22], 8 * kBytesPerSample);
  put_id(&h[kDataAt], "data");
  put32(&h[kDataAt + 4], rf64 ? kUnknown : std::uint32_t(data_bytes));
  return h;
}

WavFile::WavFile(const std::string& path, unsigned rate) : path_(path), out_(path), file_(out_.file()), rate_(rate) {
  auto h = wav_header(rate, 0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) fail(errno);
}

void WavFile::fail(int err) {
  failed_ = true;
  throw CaptureError("cannot write " + path_ + ": " + std::strerror(err));
}

void WavFile::sound(const std::int16_t* lr, std::size_t frames) {
  if (!file_ || failed_) return;
  std::uint8_t buf[4096];
  std::size_t samples = frames * kChannels;
  for (std::size_t i = 0; i < samples;) {
    std::size_t n = 0;
    for (; n + 2 <= sizeof buf && i < samples; n += 2, ++i) put16(buf + n, std::uint16_t(lr[i]));
    if (std::fwrite(buf, 1, n, file_) != n) fail(errno);
  }
}

void WavFile::finish(const pc::Frame&) {
  if (!file_) return;
  std::FILE* f = file_;
  file_ = nullptr;
  // The header counts what is in the file: after a failed write (a full disk) it still
  // describes the sound that reached it, in whole frames (a part frame is cut off).
  int err = std::fflush(f) == 0 ? 0 : errno;
  struct stat st{};
  if (fstat(fileno(f), &st) != 0 && !err) err = errno;
  std::uint64_t size = std::uint64_t(st.st_size);
  std::uint64_t data = size > kWavHeaderBytes ? (size - kWavHeaderBytes) / kFrameBytes * kFrameBytes : 0;
  if (size > kWavHeaderBytes + data && ftruncate(fileno(f), off_t(kWavHeaderBytes + data)) != 0 && !err) err = errno;
  auto h = wav_header(rate_, data);
  if ((std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), f) != h.size()) && !err) err = errno;
  // in place even after a failed write: the header describes what it holds
  if (int placing = out_.place(); !err) err = placing;
  if (err) throw CaptureError("cannot write " + path_ + ": " + std::strerror(err));
}

}  // namespace host
