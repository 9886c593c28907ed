// Video files: the sharp scaler, the choice of frames for a lower rate, and TINY's runs
// read back through FFmpeg's decoders: every frame and sample where they belong.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/core/session.h"
#include "host/core/sharp_scale.h"
#include "host/video/video_file.h"
#include "pc/audio.h"
#include "pc/vga_status.h"
#include "tests/host/tiny_intro.h"
#include "tests/host/tiny_runs.h"
#include "tests/host/video_decode.h"

namespace {

namespace fs = std::filesystem;
using host::SharpScaler;
using Tap = SharpScaler::Tap;

TEST(SharpScale, RepeatsWholeTimesThenBlendsOnlyTheSeams) {
  const struct {
    int src, dst;
    std::vector<Tap> taps;
  } cases[] = {
      {3, 3, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}},
      {2, 4, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}},
      // twice, then 4 -> 5: the middle pixel falls on the seam
      {2, 5, {{0, 0, 0}, {0, 0, 0}, {0, 1, 128}, {1, 1, 0}, {1, 1, 0}}},
      // 3 -> 4: twice to 6, then down: one blend at each seam
      {3, 4, {{0, 0, 0}, {0, 1, 192}, {1, 2, 64}, {2, 2, 0}}},
      // 2 -> 1: a plain linear step down
      {2, 1, {{0, 1, 128}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SharpScaler::taps(c.src, c.dst), c.taps) << c.src << " -> " << c.dst;
}

TEST(SharpScale, TheVgaPicturesAtTheUsualSizesKeepTheirPixels) {
  const struct {
    int src, dst;
  } cases[] = {{720, 1440}, {400, 1080}, {320, 1440}, {200, 1080}, {720, 1920}, {400, 768}, {320, 853}};
  for (const auto& c : cases) {
    std::vector<Tap> t = SharpScaler::taps(c.src, c.dst);
    int blended = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      EXPECT_TRUE(t[i].b == t[i].a || t[i].b == t[i].a + 1) << "neighbours only, at " << i;
      if (i) {
        EXPECT_GE(t[i].a, t[i - 1].a) << "in order, at " << i;
      }
      blended += t[i].w != 0;
    }
    EXPECT_EQ(t.front().a, 0);
    EXPECT_EQ(t.back().a, c.src - 1);
    // repeated past the size and scaled down: at most one per seam
    EXPECT_LE(blended, c.src - 1) << c.src << " -> " << c.dst;
    if (c.dst % c.src == 0) {
      EXPECT_EQ(blended, 0) << c.src << " -> " << c.dst;
    }
  }
}

TEST(SharpScale, ScalesAPictureAndFitsItAt4By3) {
  const std::uint8_t two[] = {200, 0, 0, 0, 0, 100};  // red, blue
  SharpScaler s(2, 1, 5, 2);
  // The expected rows hold no 7, so a byte that scale leaves unwritten is noticed.
  std::vector<std::uint8_t> out(5 * 2 * 3, 7);
  s.scale(two, out.data(), 5 * 3);
  // Two red pixels, one half of each, two blue: the middle one is 200 / 2 = 100 red and 100 / 2 =
  // 50 blue.
  const std::vector<std::uint8_t> row = {200, 0, 0, 200, 0, 0, 100, 0, 50, 0, 0, 100, 0, 0, 100};
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 15), row);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 15, out.end()), row);

  const struct {
    int w, h;
    host::Fit fit;
  } fits[] = {{1440, 1080, {0, 0, 1440, 1080}}, {1920, 1080, {240, 0, 1440, 1080}}, {1080, 1080, {0, 135, 1080, 810}}};
  // Width and height are bound by 4:3 and the rest is split evenly: 1920x1080 holds 1440x1080 with
  // 240 on the left, and 1080x1080 holds 1080x810 with 135 above.
  for (const auto& f : fits) {
    host::Fit got = host::fit_4_3(f.w, f.h);
    EXPECT_EQ(std::vector<int>({got.x, got.y, got.width, got.height}),
              std::vector<int>({f.fit.x, f.fit.y, f.fit.width, f.fit.height}))
        << f.w << "x" << f.h;
  }
}

// VGA frame n (from 0) is on screen from n * 1796 / 125875 s until the next one starts.
TEST(VideoFrames, ALowerRateShowsTheFrameOnScreenAtEachMoment) {
  // Picture k at fps pictures a second is taken at k / fps seconds. For k = 6 at 60 that is 0.1 s,
  // or 0.1 * 125875 / 1796 = 7.009 frames, so frame 7 is on screen.
  const struct {
    std::uint64_t k;
    int fps;
    std::uint64_t shown;
  } cases[] = {{0, 60, 0}, {1, 60, 1}, {6, 60, 7}, {59, 60, 68}, {60, 60, 70}, {600, 60, 700},
               {1, 30, 2}, {25, 25, 70}, {1, 70, 1}, {70, 70, 70}, {3, 1, 210}};
  for (const auto& c : cases) EXPECT_EQ(host::vga_frame_shown(c.k, c.fps), c.shown) << c.k << " at " << c.fps;
  for (int fps : {1, 24, 25, 30, 50, 60, 70}) {
    for (std::uint64_t k = 0; k < 700; ++k) {
      std::uint64_t n = host::vga_frame_shown(k, fps);
      // the instant k / fps lies inside frame n's time on screen
      EXPECT_LE(n * 1796 * std::uint64_t(fps), k * 125875) << k << " at " << fps;
      // Both bounds are multiplied out to whole numbers, so no rounding can hide an error of one
      // frame at a boundary.
      EXPECT_GT((n + 1) * 1796 * std::uint64_t(fps), k * 125875) << k << " at " << fps;
      if (k) {
        // The VGA shows about 70.09 frames a second, more than any rate tried here, so each step
        // in k passes at least one frame start.
        EXPECT_GT(n, host::vga_frame_shown(k - 1, fps)) << "no frame twice: " << k << " at " << fps;
      }
    }
  }
}

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Png ReadPng(const fs::path& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png out;
  // An unreadable file gives an empty picture of size 0x0.
  if (!png_image_begin_read_from_file(&image, p.c_str())) return out;
  // The format has to be set before the size is computed, since PNG_IMAGE_SIZE depends on it;
  // libpng converts to it when the read is finished.
  image.format = PNG_FORMAT_RGB;
  out.width = int(image.width), out.height = int(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr);
  return out;
}

std::vector<Png> ReadFrames(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
  // A directory is listed in no particular order. The names must sort in the order of the frames,
  // because callers take element i as frame i + 1.
  std::sort(files.begin(), files.end());
  std::vector<Png> frames;
  for (const fs::path& f : files) frames.push_back(ReadPng(f));
  return frames;
}

std::vector<std::int16_t> WavSamples(const fs::path& p) {
  std::string file = tiny_runs::ReadFile(p);
  // Skips the chunk's name and its four-byte size. Everything after that is taken as samples, so
  // the data chunk has to be the last one in the file.
  std::string bytes = file.substr(file.find("data") + 8);
  std::vector<std::int16_t> s(bytes.size() / 2);
  // Samples are little-endian. Each byte goes through uint8_t first, or a low byte of 0x80 and
  // above would be sign-extended and spoil the high one.
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = std::int16_t(std::uint8_t(bytes[2 * i]) | std::uint8_t(bytes[2 * i + 1]) << 8);
  return s;
}

// The .mkv's picture of a frame: each pixel a block, 4x1 in text mode, 9x2 in mode 13h.
std::vector<std::uint8_t> Blocks(const Png& p) {
  // A 720x400 picture gives 4 and 1, a 320x200 picture 9 and 2. The divisions must come out even,
  // or the blocks would read outside the picture.
  const int across = 2880 / p.width, down = 400 / p.height;
  std::vector<std::uint8_t> b(2880 * 400 * 3);
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 2880; ++x)
      std::copy_n(&p.rgb[(std::size_t(y / down) * std::size_t(p.width) + std::size_t(x / across)) * 3], 3,
                  &b[(std::size_t(y) * 2880 + std::size_t(x)) * 3]);
  return b;
}

// BT.709 luma in the limited range, as the .mp4 is tagged.
double Luma709(const std::uint8_t* rgb) {
  // Black gives 16 and white 16 + 219 = 235.
  return 16 + 219 * (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255;
}

// Esc comes last because TINY leaves its key loop only on that key; it then shows the mode 13h
// picture and ends with the status 7 that the tests expect.
const char kKeys[] = "--keys=1.2:A,1.4:Shift+B,1.6:Esc";

class VideoRuns : public tiny_runs::TinyRuns {
 protected:
  // Adds stderr to what tiny_runs::Result holds, and hides that name inside the fixture.
  struct Result {
    int status = -1;
    std::string out, err;
  };
  // Headless; `prefix` goes before the command in a shell.
  Result Run(const std::string& args, const std::string& prefix = "") {
    // The pipe carries stdout alone, so stderr goes through a file in the test's folder. Each run
    // overwrites it, and it is read back right after the run.
    tiny_runs::Result r = tiny_runs::RunTiny("--headless " + args, prefix, At("stderr"));
    return {r.status, r.out, tiny_runs::ReadFile(At("stderr"))};
  }
};

TEST_F(VideoRuns, MkvHoldsEveryFramePixelForPixelAndTheSoundSampleForSample) {
  // One run writes all three, so the PNGs and the WAV can serve as the reference for the video.
  Result r = Run(std::string(kKeys) + " --frames=" + At("frames") + " --wav=" + At("x.wav") + " --video=" + At("x.mkv"));
  ASSERT_EQ(r.status, 7) << r.err;
  EXPECT_EQ(r.err, "") << "no progress line off a terminal";
  std::vector<Png> pngs = ReadFrames(At("frames"));
  DecodedVideo v = decode_video(At("x.mkv"));
  ASSERT_TRUE(v.opened);
  EXPECT_EQ(v.video_codec, "h264");
  EXPECT_EQ(v.pixel_format, "gbrp");
  // A width of 2880 is both 4 * 720 and 9 * 320, so either mode fits in whole blocks. The pixel
  // aspect makes it 4:3: 2880 * 5 / (400 * 27) = 14400 / 10800.
  EXPECT_EQ(std::vector<int>({v.width, v.height, v.sar_num, v.sar_den}), std::vector<int>({2880, 400, 5, 27}))
      << "shown 4:3";
  // Matroska counts time in nanoseconds: the rate to 1e-7
  EXPECT_NEAR(double(v.rate_num) / v.rate_den, 125875.0 / 1796, 1e-5);
  ASSERT_EQ(v.pictures.size(), pngs.size());
  bool text = false, graphics = false;
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    const Png& p = pngs[i];
    // Stops here on any other width, before Blocks divides by it.
    ASSERT_TRUE(p.width == 720 || p.width == 320) << i;
    (p.width == 720 ? text : graphics) = true;
    // Compared as a plain bool and fatal at the first difference: a picture is 3,456,000 bytes,
    // far too much to print on a mismatch.
    ASSERT_TRUE(v.pictures[i] == Blocks(p)) << "frame " << i + 1 << " differs from its PNG";
    // A frame lasts about 14.3 ms, so a millisecond of rounding cannot hide a shift by one frame.
    EXPECT_NEAR(v.picture_times[i], double(i) * 1796 / 125875, 0.001) << i;
  }
  EXPECT_TRUE(text && graphics) << "the run changes mode";
  EXPECT_EQ(v.audio_codec, "flac");
  EXPECT_EQ(v.sample_rate, 48000);
  EXPECT_EQ(v.channels, 2);
  EXPECT_EQ(v.first_sample_time, 0.0) << "the sound starts with the first frame";
  EXPECT_TRUE(v.samples == WavSamples(At("x.wav"))) << v.samples.size() << " samples";
}

TEST_F(VideoRuns, Mp4IsH264AndAacSharpScaledAt4By3) {
  const struct {
    std::string options;
    // An fps of 0 stands for no --video-fps option: the file keeps the VGA's own rate and picture
    // k is frame k.
    int width, fps;
  } cases[] = {{"", 1440, 0}, {"--video-size=1920x1080 --video-fps=60", 1920, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    // PNGs left from the case before would be counted among this run's frames.
    fs::remove_all(At("frames"));
    Result r = Run(std::string(kKeys) + " --frames=" + At("frames") + " --video=" + At("x.mp4") + " " + c.options);
    ASSERT_EQ(r.status, 7) << r.err;
    std::vector<Png> pngs = ReadFrames(At("frames"));
    DecodedVideo v = decode_video(At("x.mp4"));
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.video_codec, "h264");
    EXPECT_EQ(v.pixel_format, "yuv420p");
    EXPECT_EQ(std::vector<int>({v.width, v.height, v.sar_num, v.sar_den}), std::vector<int>({c.width, 1080, 1, 1}));
    EXPECT_EQ(v.audio_codec, "aac");
    EXPECT_EQ(v.sample_rate, 48000);
    EXPECT_EQ(v.channels, 2);
    // which VGA frame each picture shows
    std::vector<std::size_t> shown;
    // Builds the expected list of frames and ends at the first moment that lies past the last PNG.
    for (std::uint64_t k = 0;; ++k) {
      std::uint64_t n = c.fps ? host::vga_frame_shown(k, c.fps) : k;
      if (n >= pngs.size()) break;
      shown.push_back(std::size_t(n));
    }
    ASSERT_EQ(v.pictures.size(), shown.size());
    if (c.fps) EXPECT_EQ(v.rate_num, c.fps);
    else EXPECT_EQ(std::vector<int>({v.rate_num, v.rate_den}), std::vector<int>({125875, 1796}));
    // 240 for the 1920 wide case and 0 for 1440, where the check of the black bars below is
    // skipped.
    const int bar = (c.width - 1440) / 2;
    int checked = 0;
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const Png& p = pngs[shown[k]];
      const std::vector<std::uint8_t>& y = v.pictures[k];
      for (int row = 0; bar && row < 1080; row += 97) {
        EXPECT_NEAR(y[std::size_t(row) * std::size_t(c.width)], 16, 1) << "black left";
        EXPECT_NEAR(y[std::size_t(row) * std::size_t(c.width) + std::size_t(c.width - 1)], 16, 1) << "black right";
      }
      // where the picture is flat around a point, its luma is BT.709's
      for (auto [fx, fy] : {std::pair{0.08, 0.42}, {0.08, 0.46}, {0.5, 0.5}, {0.9, 0.1}, {0.3, 0.8}}) {
        int x = int(fx * p.width), yy = int(fy * p.height);
        const std::uint8_t* centre = &p.rgb[(std::size_t(yy) * std::size_t(p.width) + std::size_t(x)) * 3];
        // Flat means that the 7 by 7 source pixels around the point share its colour, so blending
        // with neighbours cannot change the luma there. The fractions above keep this square
        // inside the picture in both modes.
        bool flat = true;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx)
            flat &= std::equal(centre, centre + 3, &p.rgb[(std::size_t(yy + dy) * std::size_t(p.width) + std::size_t(x + dx)) * 3]);
        if (!flat) continue;
        // Maps the centre of the source pixel to the output: in mode 13h, x = 160 gives 160.5 *
        // 1440 / 320 = 722, plus the bar.
        int ox = bar + int((x + 0.5) * 1440 / p.width), oy = int((yy + 0.5) * 1080 / p.height);
        // The margin of 3 leaves room for the lossy coding.
        EXPECT_NEAR(y[std::size_t(oy) * std::size_t(c.width) + std::size_t(ox)], Luma709(centre), 3)
            << "picture " << k << " at " << x << "," << yy;
        ++checked;
      }
    }
    // Needs more than one flat point per picture on average; without this the test would pass if
    // every point were skipped.
    EXPECT_GT(checked, int(shown.size()));
  }
}

// A run that ends before its first frame still leaves a video a player reads: the
// screen as the run left it, once. The endings may be in capitals.
TEST_F(VideoRuns, ARunThatEndsBeforeItsFirstFrameLeavesAOneFrameVideo) {
  for (const char* file : {"x.mp4", "x.MKV"}) {
    SCOPED_TRACE(file);
    Result r = Run("--until=0 --video=" + At(file));
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.err, "");
    DecodedVideo v = decode_video(At(file));
    ASSERT_TRUE(v.opened);
    EXPECT_EQ(v.video_codec, "h264");
    EXPECT_EQ(v.pictures.size(), 1u);
    EXPECT_EQ(v.width, std::string(file) == "x.mp4" ? 1440 : host::kArchiveWidth);
  }
}

TEST_F(VideoRuns, AFileThatCannotBeStartedRunsNothing) {
  // Writes to /dev/full fail for lack of space. The link gives the device a name that ends in
  // .mkv, without which the ending would be refused first.
  fs::create_symlink("/dev/full", At("full.mkv"));
  const bool full_device = fs::is_character_file("/dev/full");
  const struct {
    std::string file, says;
  } cases[] = {
      {At("none/x.mkv"), "tiny: --video: cannot write " + At("none/x.mkv") + ": No such file or directory\n"},
      {At("full.mkv"), "tiny: --video: cannot write " + At("full.mkv") + ": No space left on device\n"},
      {"x.webm", "tiny: --video: expected a file ending in .mkv (lossless) or .mp4, got 'x.webm'\n"},
  };
  for (const auto& c : cases) {
    if (c.file == At("full.mkv") && !full_device) continue;  // some containers lack the device
    Result r = Run(std::string(kKeys) + " --video=" + c.file);
    // Status 2 and an empty stdout tell a refused start from a run, which prints a line at once
    // and ends with 7.
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.out, "") << "the program did not run";
    EXPECT_EQ(r.err, c.says);
  }
}

// The programs load FFmpeg's libraries only to record: their video module is found
// beside the program (wherever it was moved with it), and without it only a video fails,
// before anything runs.
TEST_F(VideoRuns, TheVideoModuleIsFoundBesideTheProgramAndOnlyAVideoNeedsIt) {
  // The module's place relative to the built program is applied to the copy's folder. The path is
  // normalised because it is compared as text with the one in the error message.
  const fs::path bin = At("bin"),
                 module = (bin / fs::relative(VIDEO_MODULE_PATH, fs::path(TINY_PATH).parent_path())).lexically_normal();
  fs::create_directories(bin);
  fs::create_directories(module.parent_path());
  fs::copy_file(TINY_PATH, bin / "tiny");
  auto run = [&](const std::string& args) {
    // The run starts in the test's folder, so relative names such as x.mkv end up there.
    tiny_runs::Result r = tiny_runs::RunShell("cd " + dir_.string() + " && bin/tiny --headless " + args + " 2>stderr");
    return Result{r.status, r.out, tiny_runs::ReadFile(At("stderr"))};
  };
  // The rows with a bad ending or size also lack the module, yet expect the message about the
  // option: options are checked before the module is loaded.
  const struct {
    const char* module;  // what lies where the module belongs: nothing, "empty", "built"
    std::string args;
    int status;
    std::string says;  // the start of what it writes on stderr
  } cases[] = {
      {"", std::string(kKeys) + " --video=x.mkv", 2, "tiny: --video: cannot load the video module: " + module.string()},
      {"empty", std::string(kKeys) + " --video=x.mp4", 2, "tiny: --video: cannot load the video module: " + module.string()},
      {"", "--video=x.webm", 2, "tiny: --video: expected a file ending in .mkv (lossless) or .mp4"},
      {"", "--video=x.mkv --video-size=640x480", 2, "tiny: --video-size: a .mkv keeps every VGA pixel"},
      {"", kKeys, 7, ""},
      {"built", std::string(kKeys) + " --video=x.mkv", 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.module) + ": " + c.args);
    // Clears what the row before left. Removing an absent file is no error, but create_symlink
    // would fail on a name already taken.
    fs::remove(module);
    fs::remove(At("x.mkv"));
    // The temporary stream creates an empty file, which exists but cannot be loaded as a library.
    if (c.module == std::string("empty")) std::ofstream{module};
    if (c.module == std::string("built")) fs::create_symlink(VIDEO_MODULE_PATH, module);
    Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(r.err.starts_with(c.says)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.says.empty() ? 0 : 1) << "one line: " << r.err;
    EXPECT_EQ(r.out.empty(), c.status == 2) << "the program ran only when it could: " << r.out;
  }
  // This is the last row's file: each row removes x.mkv before it runs, and only the last one
  // records with the built module.
  DecodedVideo v = decode_video(At("x.mkv"));
  ASSERT_TRUE(v.opened);
  EXPECT_GT(v.pictures.size(), 100u);
}

// The file is cut short by the size limit (a full disk does the same, later): the run
// ends there, like any capture that cannot be written.
TEST_F(VideoRuns, AWriteFailureMidRunIsReportedAndTheFileStaysPlayable) {
  for (const char* file : {"x.mkv", "x.mp4"}) {
    SCOPED_TRACE(file);
    Result r = Run(std::string(kKeys) + " --video=" + At(file), "ulimit -f 400; trap '' XFSZ; ");
    EXPECT_EQ(r.status, host::kStatusHostError);
    EXPECT_TRUE(r.out.starts_with("TINY STARTS\r\n")) << r.out;
    EXPECT_EQ(r.err, "tiny: cannot write " + At(file) + ": writing: File too large; what was written before stays playable\n");
    DecodedVideo v = decode_video(At(file));
    ASSERT_TRUE(v.opened);
    EXPECT_GT(v.pictures.size(), 5u);
    EXPECT_GT(v.sample_frames, 48000u / 10);
  }
}

// What the window's record key does: a recording from the next frame on, its sound from
// the sample at that frame's start.
TEST_F(VideoRuns, ARecordingStartedAndStoppedMidRunIsInStep) {
  // The output names are relative, so the process moves to the test's folder for the run and back
  // afterwards.
  fs::path was = fs::current_path();
  fs::current_path(dir_);
  host::Options o = host::parse_options({kKeys, "--headless", "--frames=frames", "--wav=x.wav", "--video=whole.mkv"});
  {
    // The session is destroyed at the end of this block, before any of its files are read.
    host::Session s(o, Tiny, 0);
    s.recordable = true;
    pc::Machine& m = s.machine();
    // --video starts whole.mkv with the run, so the first toggle is a stop and the following ones
    // alternate from there.
    m.sched.add([&s] { s.toggle_recording(); }).at(pc::kSecond / 2);   // stops whole.mkv
    m.sched.add([&s] { s.toggle_recording(); }).at(pc::kSecond * 9 / 10);  // tiny-001.mkv
    m.sched.add([&s] { s.toggle_recording(); }).at(pc::kSecond * 13 / 10);  // stops it
    m.sched.add([&s] { s.toggle_recording(); }).at(pc::kSecond * 14 / 10);  // tiny-002.mkv, to the end
    EXPECT_EQ(s.run(), 7);
  }
  fs::current_path(was);
  std::vector<Png> pngs = ReadFrames(At("frames"));
  std::vector<std::int16_t> wav = WavSamples(At("x.wav"));
  const struct {
    const char* file;
    // A start of -1 means from the beginning of the run, and kNever means to its end.
    pc::Time start, stop;  // the moments the recording was asked to start and stop
  } cases[] = {{"whole.mkv", -1, pc::kSecond / 2},
               {"tiny-001.mkv", pc::kSecond * 9 / 10, pc::kSecond * 13 / 10},
               {"tiny-002.mkv", pc::kSecond * 14 / 10, pc::kNever}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    DecodedVideo v = decode_video(At(c.file));
    ASSERT_TRUE(v.opened);
    // The frame on screen at the request is already under way, so recording begins with the next
    // one. Frames count from 1 here, hence pngs[first - 1] below.
    std::uint64_t first = c.start < 0 ? 1 : pc::vga_beam::beam_at(c.start).frame + 1;
    std::size_t frames = 0;  // those displayed between the two moments
    // A frame belongs to the recording only if it ends before the stop, so one cut by the stop is
    // left out.
    for (std::uint64_t n = first; n <= pngs.size() && pc::Vga::frame_end(n) < c.stop; ++n) ++frames;
    EXPECT_EQ(v.pictures.size(), frames);
    ASSERT_FALSE(v.pictures.empty());
    EXPECT_TRUE(v.pictures[0] == Blocks(pngs[first - 1])) << "starts with frame " << first;
    // The last picture is frame first + size - 1, which is one less as an index.
    EXPECT_TRUE(v.pictures.back() == Blocks(pngs[first - 2 + v.pictures.size()]));
    // the first sample is the one at or after the first frame's start
    std::size_t sample = std::size_t((pc::vga_beam::frame_line_time(first, 0) * 48000 + pc::kSecond - 1) / pc::kSecond);
    ASSERT_LE(sample * 2 + v.samples.size(), wav.size() + 2);
    // sample counts stereo frames while wav holds single values, two for each frame.
    EXPECT_TRUE(std::equal(v.samples.begin(), v.samples.end(), wav.begin() + std::ptrdiff_t(2 * sample)));
    // Sound and pictures may differ in length by about two frames of 14.3 ms.
    EXPECT_NEAR(double(v.sample_frames) / 48000, double(v.pictures.size()) * 1796 / 125875, 0.03);
  }
}

}  // namespace
