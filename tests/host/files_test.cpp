// The PNG and WAV writers, read back; the WAV also past 4 GiB and on a full disk.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/core/png_file.h"
#include "host/core/wav_file.h"
#include "tests/scratch_path.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes 80 BB 00 00 give 0xBB80, 48000. The top byte is made unsigned before its shift because
// 0x80 or more, shifted by 24, does not fit an int. The caller sees to it that four bytes exist
// from at on.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::uint64_t Le64(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Le32(b, at) | std::uint64_t(Le32(b, at + 4)) << 32;
}

TEST(PngFile, ReadsBackTheSamePicture) {
  const int w = 7, h = 3;
  std::vector<std::uint8_t> rgb(w * h * 3);
  // 37 is odd, so the 63 bytes all differ modulo 256 and a swapped channel, pixel or row shows up.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 37);
  std::string path = ScratchPath("host_png_test.png");
  host::write_png(path, w, h, rgb);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set between the two read calls: PNG_IMAGE_SIZE and the final read both go by this format, here
  // 3 bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(image.width, unsigned(w));
  EXPECT_EQ(image.height, unsigned(h));
  EXPECT_EQ(back, rgb);

  // the same picture gives the same bytes: no time chunk
  std::vector<std::uint8_t> first = ReadAll(path);
  host::write_png(path, w, h, rgb);
  EXPECT_EQ(ReadAll(path), first);
  std::remove(path.c_str());
}

TEST(PngFile, UnwritablePathThrows) {
  // Three bytes are exactly one RGB pixel, which leaves the path as the only reason to throw.
  std::vector<std::uint8_t> rgb(3);
  EXPECT_THROW(host::write_png("/nonexistent/x.png", 1, 1, rgb), std::runtime_error);
}

TEST(WavFile, HeaderSizesAreFixedUp) {
  std::string path = ScratchPath("host_wav_test.wav");
  const std::int16_t block[] = {1, -1, 32767, -32768, 0x1234, 0};
  {
    host::WavFile wav(path, 48000);
    // The counts are stereo frames, not samples: 3 frames use all six values, and the next call
    // takes the first 2 again. Together that is 5 frames of 4 bytes, 20 bytes of data.
    wav.sound(block, 3);
    wav.sound(block, 2);
    wav.finish(pc::Frame{});
  }
  std::vector<std::uint8_t> b = ReadAll(path);
  // The header's 80 bytes are 12 for RIFF and WAVE, 36 for JUNK, 24 for fmt and 8 for the head of
  // data.
  ASSERT_EQ(b.size(), 80u + 5 * 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEJUNK") << "room for the 64-bit sizes";
  EXPECT_EQ(Le32(b, 16), 28u);
  EXPECT_EQ(std::string(b.begin() + 48, b.begin() + 52), "fmt ");
  EXPECT_EQ(Le32(b, 52), 16u);
  EXPECT_EQ(Le32(b, 56), 1u | 2u << 16) << "PCM, two channels";
  EXPECT_EQ(Le32(b, 60), 48000u);
  EXPECT_EQ(Le32(b, 64), 48000u * 4) << "bytes a second";
  EXPECT_EQ(Le32(b, 68), 4u | 16u << 16) << "4 bytes a frame, 16 bits";
  EXPECT_EQ(std::string(b.begin() + 72, b.begin() + 76), "data");
  EXPECT_EQ(Le32(b, 76), 20u);
  EXPECT_EQ(Le32(b, 80), 0xFFFF0001u) << "left 1, right -1, little-endian";
  // Left is the low half: 32767 is 0x7FFF, and right, -32768, is 0x8000.
  EXPECT_EQ(Le32(b, 84), 0x80007FFFu);
  EXPECT_EQ(Le32(b, 88), 0x00001234u);
  EXPECT_EQ(Le32(b, 92), 0xFFFF0001u) << "the second block follows";
  std::remove(path.c_str());
}

// Past 4 GiB the 32-bit sizes cannot hold the file: it becomes RF64, the sizes in ds64.
TEST(WavFile, LongSoundBecomesRf64) {
  // 72 is the 80-byte header less the first 8 bytes. With 4 bytes more, the data size alone would
  // still fit 32 bits but the RIFF size would not, so that case pins the switch to the smaller
  // limit.
  const std::uint64_t kMaxRiffData = 0xFFFFFFFFull - 72;  // RIFF's size field counts from byte 8
  struct Case {
    std::uint64_t data;
    bool rf64;
  } cases[] = {{0, false}, {kMaxRiffData, false}, {kMaxRiffData + 4, true}, {7'000'000'000ull, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    auto a = host::wav_header(48000, c.data);
    std::vector<std::uint8_t> h(a.begin(), a.end());
    EXPECT_EQ(std::string(h.begin(), h.begin() + 4), c.rf64 ? "RF64" : "RIFF");
    EXPECT_EQ(std::string(h.begin() + 12, h.begin() + 16), c.rf64 ? "ds64" : "JUNK");
    EXPECT_EQ(std::string(h.begin() + 72, h.begin() + 76), "data");
    if (c.rf64) {
      // All ones in a 32-bit size field tells a reader to take the size from ds64.
      EXPECT_EQ(Le32(h, 4), 0xFFFFFFFFu);
      EXPECT_EQ(Le32(h, 76), 0xFFFFFFFFu);
      // The ds64 body fills the same 28 bytes as JUNK: three 64-bit values from byte 20, then the
      // 32-bit table length at 44. The chunks after it therefore keep their places in both forms.
      EXPECT_EQ(Le64(h, 20), c.data + 72) << "the RIFF size";
      EXPECT_EQ(Le64(h, 28), c.data);
      EXPECT_EQ(Le64(h, 36), c.data / 4) << "sample frames";
      EXPECT_EQ(Le32(h, 44), 0u) << "no table";
    } else {
      EXPECT_EQ(Le32(h, 4), c.data + 72);
      EXPECT_EQ(Le32(h, 76), c.data);
    }
  }
}

// A disk that fills up (here: a file size limit): the write that fails ends the
// capture at once, and the header still describes the sound that reached the file.
TEST(WavFile, FullDiskKeepsAValidFile) {
  std::string path = ScratchPath("host_wav_full.wav");
  // By default this signal ends the process; ignored, it lets the write past the limit fail with
  // an error instead.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Room for the header, 1024 whole frames and half of another, far less than the 192000 bytes
  // written below.
  small.rlim_cur = 80 + 4096 + 2;  // a part frame fits
  std::vector<std::int16_t> second(48000 * 2, 100);
  bool threw = false;
  {
    host::WavFile wav(path, 48000);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
      wav.sound(second.data(), 48000);
    } catch (const host::CaptureError& e) {
      threw = true;
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // The limit is still in force here, so the header has to be put right without the file
    // growing.
    EXPECT_NO_THROW(wav.finish(pc::Frame{}));
    // The limit holds for the whole process, so it is lifted before other files are written.
    setrlimit(RLIMIT_FSIZE, &old);
  }
  EXPECT_TRUE(threw);
  std::vector<std::uint8_t> b = ReadAll(path);
  // The 2 bytes of the part frame that fitted must not remain in the file.
  ASSERT_EQ(b.size(), 80u + 4096) << "whole frames only";
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(Le32(b, 76), 4096u);
  std::remove(path.c_str());
}

}  // namespace
