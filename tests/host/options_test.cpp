/*
 * Checks how host::parse_options turns a list of arguments into host::Options, or throws
 * host::OptionError with a message for the user. Accepted command lines each carry a function that
 * looks at the fields they set; refused ones carry a piece of the message they must produce. The
 * last two tests go through real files in the scratch directory, because --keys=@FILE reads its
 * script from disk. Each command line is parsed by a call of its own, so no case depends on
 * another.
 */
#include "host/core/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "tests/scratch_path.h"

namespace {

using host::Options;
using host::When;

struct Good {
  std::vector<std::string> args;
  // A function instead of an expected Options, so that a case names just the fields it is about.
  std::function<void(const Options&)> check;
};

TEST(Options, GoodCommandLines) {
  // The lambdas that need a second capture s by value.
  const pc::Time s = pc::kSecond;
  const Good cases[] = {
      {{}, [](const Options& o) {
         EXPECT_FALSE(o.headless);
         EXPECT_EQ(o.command_tail, "");
         EXPECT_EQ(o.free_memory_kb, 560u);
         EXPECT_EQ(o.scale, 1);
         EXPECT_FALSE(o.clock_hundredths);
       }},
      // the first word that is no option starts the DOS tail, which keeps every word after it
      {{"--headless", "-nosound", "--stats"}, [](const Options& o) {
         EXPECT_TRUE(o.headless);
         // --stats comes after the first word of the tail, so it is text for the program and
         // leaves the option off.
         EXPECT_FALSE(o.stats);
         // Every word of the tail gets a blank before it, the first included. An empty word still
         // gets its blank, which is why a, an empty word and b give two blanks in a row further
         // down.
         EXPECT_EQ(o.command_tail, " -nosound --stats");
       }},
      {{"--", "--headless", "x"}, [](const Options& o) {
         EXPECT_FALSE(o.headless);
         // The -- ends the options and is itself dropped; the --headless after it is an ordinary
         // word.
         EXPECT_EQ(o.command_tail, " --headless x");
       }},
      {{"--stats", "--"}, [](const Options& o) { EXPECT_EQ(o.command_tail, ""); }},
      {{"a", "", "b"}, [](const Options& o) { EXPECT_EQ(o.command_tail, " a  b"); }},
      {{"--scale=3", "--fullscreen", "--free-memory=0", "--clock=23:59:59.99"}, [](const Options& o) {
         EXPECT_EQ(o.scale, 3);
         EXPECT_TRUE(o.fullscreen);
         EXPECT_EQ(o.free_memory_kb, 0u);
         // 23:59:59 is 86,399 seconds, so with .99 the count is 86,399 * 100 + 99 = 8,639,999
         // hundredths, the last value of a day.
         EXPECT_EQ(o.clock_hundredths, 8'639'999u);
       }},
      {{"--until=175f", "--wav=a.wav", "--frames=out", "--soundfont=x.sf2", "--midi-port=128:0"},
       [](const Options& o) {
         // The f suffix makes the number a frame: 175 goes into the third field and the time stays
         // 0. Without the suffix, as in 2.5, the time is set and the frame stays 0.
         EXPECT_EQ(o.until, (When{When::kFrame, 0, 175}));
         EXPECT_EQ(o.wav_file, "a.wav");
         EXPECT_EQ(o.frames_dir, "out");
         EXPECT_EQ(o.soundfont, "x.sf2");
         EXPECT_EQ(o.midi_port, "128:0");
       }},
      {{"--trace=vga,opl2", "--trace=pit"},
       [](const Options& o) { EXPECT_EQ(o.trace, (std::vector<std::string>{"vga", "opl2", "pit"})); }},
      {{"--until=2.5"}, [s](const Options& o) { EXPECT_EQ(o.until, (When{When::kSeconds, s * 5 / 2, 0})); }},
      {{"--screenshot=1:a.png", "--screenshot=exit:b.txt", "--screenshot=3f:c.bin"}, [s](const Options& o) {
         // An ASSERT, since the indexing below needs three elements. It returns from this lambda
         // only, so the loop goes on to the next case.
         ASSERT_EQ(o.screenshots.size(), 3u);
         EXPECT_EQ(o.screenshots[0], (host::Screenshot{{When::kSeconds, s, 0}, "a.png"}));
         EXPECT_EQ(o.screenshots[1].when.kind, When::kExit);
         EXPECT_EQ(o.screenshots[2], (host::Screenshot{{When::kFrame, 0, 3}, "c.bin"}));
       }},
      // key scripts given twice add up
      {{"--keys=1:Esc", "--keys=0.5:A"}, [](const Options& o) { EXPECT_EQ(o.keys.size(), 4u); }},
      {{"--video=run.mkv"}, [](const Options& o) {
         EXPECT_EQ(o.video_file, "run.mkv");
         // Zeros stand for a size and rate that were not given.
         EXPECT_EQ(o.video, (host::VideoShape{0, 0, 0}));
       }},
      {{"--video-size=1920x1080", "--video-fps=60", "--video=a.mp4"},
       [](const Options& o) { EXPECT_EQ(o.video, (host::VideoShape{1920, 1080, 60})); }},
      // endings in capitals are the same kinds
      {{"--video=RUN.MKV", "--screenshot=1:A.PNG", "--screenshot=exit:B.Txt"},
       [](const Options& o) { EXPECT_EQ(o.video_file, "RUN.MKV"); }},
      // the 126 characters DOS holds: the blank, then 125
      {{std::string(125, 'x')}, [](const Options& o) { EXPECT_EQ(o.command_tail.size(), 126u); }},
  };
  for (const Good& c : cases) {
    // The checks do not say which case they belong to, so the trace adds the arguments to any
    // failure inside them.
    SCOPED_TRACE(testing::PrintToString(c.args));
    c.check(host::parse_options(c.args));
  }
}

TEST(Options, BadCommandLinesSayWhat) {
  // Each string need only occur somewhere in the message, so some cases give the whole sentence
  // and others just the option's name. Limits are tried from just outside: 641 kilobytes, 71
  // frames a second, a tail of 126 letters that the blank makes 127.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--nonsense"}, "unknown option --nonsense"},
      {{"--headless=1"}, "--headless takes no value"},
      {{"--scale"}, "--scale needs a value"},
      {{"--scale=0"}, "--scale: expected a whole number from 1 to 16, got '0'"},
      {{"--trace=vga,,pit"}, "--trace: expected device names, comma-separated, got 'vga,,pit'"},
      {{"--trace="}, "--trace needs a value: DEVICE"},
      {{"--scale=2x"}, "--scale: expected"},
      {{"--free-memory=641"}, "--free-memory: expected kilobytes"},
      {{"--free-memory=-1"}, "--free-memory: expected kilobytes"},
      {{"--clock=24:00:00.00"}, "--clock: expected HH:MM:SS.hh"},
      {{"--clock=1:00:00.00"}, "--clock: expected HH:MM:SS.hh"},
      {{"--clock=12:60:00.00"}, "--clock"},
      {{"--until=exit"}, "--until: expected seconds"},
      {{"--until=0f"}, "--until"},
      {{"--until=-1"}, "--until"},
      {{"--wav="}, "--wav needs a value"},
      {{"--screenshot=1.png"}, "--screenshot: expected WHEN:FILE"},
      {{"--screenshot=1:shot.gif"}, "does not end in .png, .txt or .bin"},
      {{"--screenshot=exit:"}, "--screenshot: expected WHEN:FILE, got 'exit:'"},
      {{"--screenshot=soon:a.png"}, "--screenshot: expected WHEN:FILE"},
      {{"--keys=1:Nokey"}, "--keys: bad key event '1:Nokey'"},
      {{"--keys=@/nonexistent/keys"}, "--keys: cannot read /nonexistent/keys"},
      {{"--video=run.avi"}, "--video: expected a file ending in .mkv (lossless) or .mp4, got 'run.avi'"},
      {{"--video=mkv"}, "--video: expected a file ending in .mkv"},
      {{"--video="}, "--video needs a value"},
      {{"--video-size=1441x1080"}, "--video-size: expected even WIDTHxHEIGHT"},
      {{"--video-size=1440"}, "--video-size: expected even WIDTHxHEIGHT"},
      {{"--video-size=32x32"}, "--video-size: expected even WIDTHxHEIGHT"},
      {{"--video-size=8192x4320"}, "--video-size: expected even WIDTHxHEIGHT"},
      {{"--video-size=x1080"}, "--video-size: expected even WIDTHxHEIGHT"},
      {{"--video=a.mkv", "--video-size=800x600"}, "--video-size: a .mkv keeps every VGA pixel"},
      {{"--video=a.MKV", "--video-size=800x600"}, "--video-size: a .mkv keeps every VGA pixel"},
      {{"--screenshot=1:shot.PNG.gif"}, "does not end in .png, .txt or .bin"},
      {{"--video-fps=0"}, "--video-fps: expected a whole number of frames a second from 1 to 70"},
      {{"--video-fps=71"}, "--video-fps: expected a whole number"},
      {{"--video-fps=29.97"}, "--video-fps: expected a whole number"},
      // DOS holds 126 characters after the tail's length byte: the blank before the
      // words is one of them
      {{std::string(126, 'x')}, "the DOS command line takes 127 characters with the blank before it; DOS holds 126"},
      {{"--", "a", std::string(125, 'x')}, "takes 128 characters"},
      {{"--video=a.mp4", "--video=b.mkv"}, "--video given twice: a run records one video"},
      {{"--video-size=800x600"}, "--video-size is for a --video file, and none is given"},
      {{"--video-fps=30", "--headless"}, "--video-fps is for a --video file, and none is given"},
      // a file that cannot be read to its end is no empty script
      {{"--keys=@/"}, "--keys: cannot read /: Is a directory"},
      // a device is never read: /dev/zero would fill the memory
      {{"--keys=@/dev/zero"}, "--keys: cannot read /dev/zero: not a regular file"},
      // what the user gave comes back short and printable
      {{"--keys=1:" + std::string(5'000'000, 'A')}, "--keys: bad key event '1:" + std::string(38, 'A') + "...'"},
      {{"--scale=\x1b[2J"}, "got '\\x1B[2J'"},
      {{"--" + std::string(1000, 'z')}, "unknown option --" + std::string(38, 'z') + "... (see --help)"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    try {
      host::parse_options(args);
      // Reached only when parse_options returns without throwing.
      ADD_FAILURE() << "accepted";
    } catch (const host::OptionError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      // Holds for every case, also the key name of 5,000,000 letters: the message quotes the first
      // 40 characters of that entry, 1: and 38 letters, and then three dots.
      EXPECT_LT(std::string(e.what()).size(), 200u);
    }
  }
}

TEST(Options, KeysFromAFile) {
  std::string path = ScratchPath("host_keys.txt");
  // Line ends separate entries as commas do, a comma before a line end adds nothing, and the blank
  // before 3 is skipped.
  std::ofstream(path) << "1:A,\n2:+Down\n 3:-Down\n";
  Options o = host::parse_options({"--keys=@" + path});
  // A gives a press and a release, +Down and -Down one event each: 2 + 1 + 1 = 4.
  EXPECT_EQ(o.keys.size(), 4u);
  std::remove(path.c_str());
}

// Only a regular file of at most 4 MB is read: a FIFO would block the start for ever,
// a huge file fill the memory.
TEST(Options, KeyFilesThatAreNoSmallFilesAreRefused) {
  std::string fifo = ScratchPath("host_keys.fifo"), big = ScratchPath("host_keys_big.txt");
  // mkfifo fails if the path exists, so a leftover from an earlier run that broke off has to go
  // first.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    // The inner block closes the stream, so the file has its full size on disk before it is
    // parsed.
    std::ofstream out(big);
    // 1023 blanks and the line end make 1024 bytes. 4 * 1024 + 1 such lines are 4,195,328 bytes,
    // one line more than 4 MB (4,194,304).
    std::string line(1023, ' ');
    for (int i = 0; i < 4 * 1024 + 1; ++i) out << line << '\n';
  }
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "--keys: cannot read " + fifo + ": not a regular file"},
      {big, "--keys: cannot read " + big + ": larger than 4 MB"},
  };
  for (const auto& [file, message] : cases) {
    try {
      host::parse_options({"--keys=@" + file});
      ADD_FAILURE() << "accepted " << file;
    } catch (const host::OptionError& e) {
      // Compares the whole message here, not a piece of it, so the path and the reason must both
      // be exact.
      EXPECT_EQ(e.what(), message);
    }
  }
  std::remove(fifo.c_str());
  std::remove(big.c_str());
}

}  // namespace
