// The PNG and WAV writers, read back.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/png_file.h"
#include "host/wav_file.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

TEST(PngFile, ReadsBackTheSamePicture) {
  const int w = 7, h = 3;
  std::vector<std::uint8_t> rgb(w * h * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = std::uint8_t(i * 37);
  std::string path = testing::TempDir() + "host_png_test.png";
  host::write_png(path, w, h, rgb);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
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
  std::vector<std::uint8_t> rgb(3);
  EXPECT_THROW(host::write_png("/nonexistent/x.png", 1, 1, rgb), std::runtime_error);
}

TEST(WavFile, HeaderSizesAreFixedUp) {
  std::string path = testing::TempDir() + "host_wav_test.wav";
  const std::int16_t block[] = {1, -1, 32767, -32768, 0x1234, 0};
  {
    host::WavFile wav(path, 48000);
    wav.write(block, 3);
    wav.write(block, 2);
    wav.close();
  }
  std::vector<std::uint8_t> b = ReadAll(path);
  ASSERT_EQ(b.size(), 44u + 5 * 4);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(Le32(b, 20), 1u | 2u << 16) << "PCM, two channels";
  EXPECT_EQ(Le32(b, 24), 48000u);
  EXPECT_EQ(Le32(b, 28), 48000u * 4) << "bytes a second";
  EXPECT_EQ(Le32(b, 32), 4u | 16u << 16) << "4 bytes a frame, 16 bits";
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(b, 40), 20u);
  EXPECT_EQ(Le32(b, 44), 0xFFFF0001u) << "left 1, right -1, little-endian";
  EXPECT_EQ(Le32(b, 48), 0x80007FFFu);
  EXPECT_EQ(Le32(b, 52), 0x00001234u);
  EXPECT_EQ(Le32(b, 56), 0xFFFF0001u) << "the second block follows";
  std::remove(path.c_str());
}

}  // namespace
