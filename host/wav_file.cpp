/*
 * Streams 16-bit stereo samples to disk behind a 44-byte header. The constructor writes that
 * header with a data size of zero to hold its place, write() appends samples and counts their
 * bytes, and close() returns to the start to write it again with the total. Write failures gather
 * in one flag, which close() turns into an exception.
 */
#include "host/wav_file.h"

#include <array>
#include <stdexcept>

namespace host {

namespace {

constexpr unsigned kChannels = 2, kBytesPerSample = 2;
constexpr std::size_t kHeaderBytes = 44;

// Low byte first, whatever the host's own order: 44100 (0xAC44) becomes 44 AC 00 00.
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

std::array<std::uint8_t, kHeaderBytes> header(unsigned rate, std::uint32_t data_bytes) {
  std::array<std::uint8_t, kHeaderBytes> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // The RIFF size leaves out its own tag and size field, 8 bytes: 400 bytes of data give 436.
  put32(&h[4], std::uint32_t(kHeaderBytes - 8 + data_bytes));
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], kChannels);
  put32(&h[24], rate);
  put32(&h[28], rate * kChannels * kBytesPerSample);
  put16(&h[32], kChannels * kBytesPerSample);
  put16(&h[34], 8 * kBytesPerSample);
  h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
  put32(&h[40], data_bytes);
  return h;
}

}  // namespace

WavFile::WavFile(const std::string& path, unsigned rate) : path_(path), file_(std::fopen(path.c_str(), "wb")), rate_(rate) {
  if (!file_) throw std::runtime_error("cannot write " + path);
  auto h = header(rate, 0);
  failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
}

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

void WavFile::write(const std::int16_t* lr, std::size_t frames) {
  if (!file_) return;
  std::uint8_t buf[4096];
  std::size_t samples = frames * kChannels;
  for (std::size_t i = 0; i < samples;) {
    std::size_t n = 0;
    for (; n + 2 <= sizeof buf && i < samples; n += 2, ++i) put16(buf + n, std::uint16_t(lr[i]));
    failed_ |= std::fwrite(buf, 1, n, file_) != n;
    data_bytes_ += n;
  }
}

void WavFile::close() {
  if (!file_) return;
  auto h = header(rate_, std::uint32_t(data_bytes_));
  failed_ |= std::fseek(file_, 0, SEEK_SET) != 0;
  failed_ |= std::fwrite(h.data(), 1, h.size(), file_) != h.size();
  // Closing flushes what stdio still buffers, so a write error may show only here.
  failed_ |= std::fclose(file_) != 0;
  file_ = nullptr;
  if (failed_) throw std::runtime_error("cannot write " + path_);
}

}  // namespace host
