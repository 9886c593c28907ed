// TINY run by its front ends as a user runs it: the command line, the files it
// leaves, its output and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/host/tiny_runs.h"

namespace {

using namespace tiny_runs;
namespace fs = std::filesystem;

const char kKeys[] = "--keys=1.2:A,1.4:Shift+B,1.6:Esc";
const char kOutput[] = "TINY STARTS\r\nkey 1E\r\nkey 30\r\nkey 01\r\nTINY ENDS\r\n";

TEST_F(TinyRuns, HeadlessRunsAreTheSameByteForByte) {
  auto once = [&](const std::string& name) {
    fs::create_directories(At(name));
    std::string d = At(name) + "/";
    return RunTiny(std::string("--headless ") + kKeys + " --frames=" + d + "frames --wav=" + d + "sound.wav" +
               " --screenshot=0.2:" + d + "fade.png --screenshot=0.6:" + d + "prompt.txt" +
               " --screenshot=exit:" + d + "end.txt --screenshot=exit:" + d + "end.bin --video=" + d + "run.mp4 -- /x");
  };
  Result a = once("a"), b = once("b");
  EXPECT_EQ(a.status, 7);
  EXPECT_EQ(a.out, kOutput);
  EXPECT_EQ(b.out, a.out);
  std::size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(At("a"))) {
    if (!e.is_regular_file()) continue;
    ++files;
    fs::path twin = At("b") / fs::relative(e.path(), At("a"));
    EXPECT_EQ(ReadFile(twin), ReadFile(e.path())) << e.path();
  }
  EXPECT_GT(files, 100u) << "every frame, the sound, the screenshots and the video";
  EXPECT_GT(fs::file_size(At("a/sound.wav")), 44u + 48000u * 4) << "more than a second of sound";
  std::string prompt = ReadFile(At("a/prompt.txt"));
  EXPECT_EQ(prompt.substr(0, prompt.find('\n')), "C:\\>TINY /x") << "the prompt with the DOS tail";
  EXPECT_EQ(ReadFile(At("a/end.txt")), "TINY ENDS\n\nC:\\>\n" + std::string(22, '\n'));
  EXPECT_EQ(fs::file_size(At("a/end.bin")), 4000u);
}

TEST_F(TinyRuns, UntilEndsTheRunWithItsCaptures) {
  Result r = RunTiny("--headless --until=10f --screenshot=exit:" + At("x.bin") + " --screenshot=20f:" + At("late.png"));
  EXPECT_EQ(r.status, 124);
  EXPECT_EQ(r.out, "TINY STARTS\r\n");
  EXPECT_EQ(fs::file_size(At("x.bin")), 4000u);
  EXPECT_FALSE(fs::exists(At("late.png")));
}

TEST_F(TinyRuns, BadOptionRunsNothing) {
  Result r = RunTiny("--headless --until=soon --screenshot=exit:" + At("x.txt"), "", "&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "tiny: --until: expected seconds (2.5) or a frame number (175f), got 'soon'\n");
  EXPECT_FALSE(fs::exists(At("x.txt")));
}

TEST_F(TinyRuns, TheConfigFileIsReadBeforeAnythingRuns) {
  fs::create_directories(At("xdg/dosintros"));
  fs::create_directories(At("home/.config/dosintros"));
  std::ofstream(At("xdg/dosintros/dosintros.conf")) << "scale = 2\nfullscreen = perhaps\n";
  std::ofstream(At("home/.config/dosintros/dosintros.conf")) << "# mine\nmidi-port =\n";
  const std::string xdg = "XDG_CONFIG_HOME=" + At("xdg") + " ";
  const std::string home = "env -u XDG_CONFIG_HOME HOME=" + At("home") + " ";
  struct Case {
    std::string prefix, args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {xdg, "", 2, "tiny: " + At("xdg/dosintros/dosintros.conf") + ":2: fullscreen: expected yes or no, got 'perhaps'\n"},
      {home, "", 2, "tiny: " + At("home/.config/dosintros/dosintros.conf") + ":2: midi-port needs a value: PORT\n"},
      {xdg, "--no-config", 7, kOutput},
      {xdg, "--config=" + At("none.conf"), 2, "tiny: " + At("none.conf") + ": cannot read: No such file or directory\n"},
      {"XDG_CONFIG_HOME=" + At("empty") + " ", "", 7, kOutput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix + c.args);
    Result r = RunTiny("--headless " + std::string(kKeys) + " " + c.args + " --screenshot=exit:" + At("x.txt"),
                       c.prefix, "&1");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(fs::exists(At("x.txt")), c.status == 7) << "nothing runs after a bad file";
    fs::remove(At("x.txt"));
  }
}

TEST_F(TinyRuns, VersionAndHelp) {
  Result v = RunTiny("--version");
  EXPECT_EQ(v.status, 0);
  // the project's version, and in a git checkout what git describes
  EXPECT_TRUE(std::regex_match(v.out, std::regex("tiny " PROJECT_VERSION "( \\(git [0-9a-z.-]+\\))?\n"))) << v.out;
  Result h = RunTiny("--help", "XDG_CONFIG_HOME=/etc/mine ");
  EXPECT_EQ(h.status, 0);
  // what it is, its keys and DOS arguments, then the options, the window's keys
  EXPECT_TRUE(h.out.starts_with("tiny: a small program for the front ends' tests, on a virtual PC of its own")) << h.out;
  std::string head = h.out.substr(0, h.out.find("usage:"));
  for (const char* says : {"man tiny", "\nIts keys: Esc ends it.\n", "\nDOS arguments: crash"})
    EXPECT_NE(head.find(says), std::string::npos) << says << " in\n" << head;
  EXPECT_NE(h.out.find("\nusage: tiny [OPTIONS] [--] [DOS ARGUMENTS...]\n"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("Alt+V a video to PROGRAM-NNN.mp4"), std::string::npos) << h.out;
  EXPECT_NE(h.out.find("here: /etc/mine/dosintros/dosintros.conf."), std::string::npos) << h.out;
}

TEST_F(TinyRuns, SoundRingsOutAtThePromptAndEndsOnSilence) {
  // The program ends on a released note: the machine stays at the prompt while it
  // decays, and the WAV ends on a tenth of a second of silence, not in mid-note.
  Result r = RunTiny("--headless --stats --wav=" + At("ring.wav") + " ring", "", "&1");
  EXPECT_EQ(r.status, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.out, m, std::regex("emulated seconds: ([0-9.]+)")));
  double seconds = std::stod(m[1]);
  std::string wav = ReadFile(At("ring.wav"));
  ASSERT_GT(wav.size(), 44u);
  std::size_t frames = (wav.size() - 44) / 4;
  auto sample = [&](std::size_t frame) {
    return int(std::int16_t(std::uint8_t(wav[44 + 4 * frame]) | std::uint8_t(wav[45 + 4 * frame]) << 8));
  };
  std::size_t last_loud = 0;
  for (std::size_t f = 0; f < frames; ++f)
    if (std::abs(sample(f)) > 3) last_loud = f;
  double program_end = 0.3;  // ten frames and the writes after the start
  EXPECT_GT(double(last_loud) / 48000, program_end) << "the release went on after the program";
  EXPECT_GE(frames - last_loud, 4800u) << "the last 100 ms are silent";
  EXPECT_LT(seconds, 4.0) << "the run ended once the sound had died away";
  EXPECT_NEAR(double(frames) / 48000, seconds, 0.02);
}

TEST_F(TinyRuns, MachineFaultIsReported) {
  Result r = RunTiny("--headless --screenshot=exit:" + At("x.txt") + " crash", "", "&1");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "TINY STARTS\r\ntiny: machine fault: call to 1234:5678, where no code lies\n");
  EXPECT_TRUE(fs::exists(At("x.txt"))) << "the captures are still written";
}

// Every way a run ends finishes every capture: the WAV's header counts the sound in the
// file, the exit screenshot is there; the status and the one line on stderr say what
// happened.
TEST_F(TinyRuns, EveryEndingFinishesTheCaptures) {
  struct Case {
    const char* name;
    std::string args, prefix;
    int status;
    std::string message;  // a line on stderr holds this ("": stderr is empty)
  } cases[] = {
      {"program's end", kKeys, "", 7, ""},
      {"time limit", "--until=2", "", 124, ""},
      {"machine fault", "crash", "", 3, "tiny: machine fault: call to 1234:5678"},
      // a file size limit stands in for a full disk: only the WAV grows past it
      {"WAV write error", "--until=60", "trap '' XFSZ; ulimit -f 2000; ", 1, "sound.wav: File too large"},
      // a folder where frame 10 should go stops that frame's file
      {"frame write error", "--frames=" + At("frames"), "mkdir -p " + At("frames/000010.png") + "; ", 1,
       "tiny: cannot write " + At("frames/000010.png") + ": Is a directory"},
      {"standard output write error", std::string(kKeys) + " >/dev/full", "", 1,
       "tiny: standard output: No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.args.ends_with("/dev/full") && !fs::is_character_file("/dev/full")) continue;  // not a device here
    fs::remove(At("sound.wav"));
    fs::remove(At("end.txt"));
    Result r = RunTiny("--headless --wav=" + At("sound.wav") + " --screenshot=exit:" + At("end.txt") + " " + c.args,
                       c.prefix, At("err"));
    EXPECT_EQ(r.status, c.status);
    std::string err = ReadFile(At("err"));
    if (c.message.empty()) EXPECT_EQ(err, "");
    else EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.message.empty() ? 0 : 1) << "one line: " << err;
    std::string wav = ReadFile(At("sound.wav"));
    ASSERT_GE(wav.size(), 80u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    auto le32 = [&](std::size_t at) {
      return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8 |
             std::uint32_t(std::uint8_t(wav[at + 2])) << 16 | std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
    };
    EXPECT_EQ(le32(4), wav.size() - 8);
    EXPECT_EQ(le32(76), wav.size() - 80);
    std::string shot = ReadFile(At("end.txt"));
    EXPECT_EQ(std::count(shot.begin(), shot.end(), '\n'), 25) << "the exit screenshot: " << shot;
  }
}

// A capture that cannot be made, or a MIDI device that is not there, is found before
// anything runs: one line naming the option (or the config file's line), status 2.
TEST_F(TinyRuns, WhatCannotWorkIsRefusedBeforeTheRun) {
  fs::create_directories(At("shot.png"));
  fs::create_directories(At("frames"));
  std::ofstream(At("text.sf2")) << "not a SoundFont";
  std::ofstream(At("font.conf")) << "# mine\nsoundfont = " << At("none.sf2") << "\n";
  std::ofstream(At("port.conf")) << "midi-port = 250:7\n";
  const struct {
    std::string args, prefix, says;  // the line starts so
  } cases[] = {
      {"--screenshot=1:" + At("none/x.png"), "",
       "tiny: --screenshot: cannot write " + At("none/x.png") + ": No such file or directory"},
      {"--screenshot=exit:" + At("shot.png"), "", "tiny: --screenshot: cannot write " + At("shot.png") + ": Is a directory"},
      {"--wav=" + At("none/x.wav"), "", "tiny: --wav: cannot write " + At("none/x.wav") + ": No such file or directory"},
      {"--wav=/proc/x.wav", "", "tiny: --wav: cannot write /proc/x.wav: "},
      // another run writes there: `flock` holds the folder's lock as a run does
      {"--frames=" + At("frames"), "flock " + At("frames/.lock") + " ",
       "tiny: --frames: another run is writing its frames to " + At("frames")},
      {"--midi-port=250:7", "", "tiny: --midi-port: no ALSA sequencer"},
      {"--config=" + At("port.conf"), "", "tiny: " + At("port.conf") + ":1: midi-port: no ALSA sequencer"},
      {"--soundfont=" + At("none.sf2"), "", "tiny: --soundfont: " + At("none.sf2") + ": No such file or directory"},
      {"--soundfont=" + At("text.sf2"), "", "tiny: --soundfont: " + At("text.sf2") + ": not a SoundFont 2 file"},
      {"--config=" + At("font.conf"), "",
       "tiny: " + At("font.conf") + ":2: soundfont: " + At("none.sf2") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = RunTiny("--headless " + std::string(kKeys) + " --screenshot=exit:" + At("end.txt") + " " + c.args, c.prefix,
                       At("err"));
    std::string err = ReadFile(At("err"));
    EXPECT_EQ(r.status, 2) << err;
    EXPECT_EQ(r.out, "") << "nothing ran";
    EXPECT_TRUE(err.starts_with(c.says)) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
    EXPECT_FALSE(fs::exists(At("end.txt")));
  }
  // a port that exists on a machine with a sequencer; here only what its absence says
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(At("frames")), {}), std::vector<fs::path>{At("frames/.lock")})
      << "no frame written";
}

// Two runs writing the same files at once each write under a name of their own: what is
// left is one run's file whole, never a mix, and no half-written file anywhere.
TEST_F(TinyRuns, TwoRunsWritingTheSameFilesLeaveOneWhole) {
  const std::string same = " --wav=" + At("s.wav") + " --video=" + At("s.mkv") + " --screenshot=exit:" + At("s.txt");
  Result r = RunShell("cd " + dir_.string() + " && { " TINY_PATH " --headless " + kKeys + same + " >a.out 2>&1 & " TINY_PATH
                      " --headless --keys=0.5:Esc" + same + " >b.out 2>&1; wait; }");
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.out", "b.out", "s.mkv", "s.txt", "s.wav"}));
  std::string wav = ReadFile(At("s.wav"));
  ASSERT_GE(wav.size(), 80u);
  auto le32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(wav[at])) | std::uint32_t(std::uint8_t(wav[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(wav[at + 2])) << 16 | std::uint32_t(std::uint8_t(wav[at + 3])) << 24;
  };
  EXPECT_EQ(le32(76), wav.size() - 80) << "the header counts this file's sound";
  std::string shot = ReadFile(At("s.txt"));
  EXPECT_NE(shot.find("TINY ENDS"), std::string::npos) << shot;
}

// A pipe nobody reads is a write error as a full disk is, not SIGPIPE's end: the
// captures are finished, the status is 1, and a line says so while stderr can.
TEST_F(TinyRuns, ClosedPipesAreWriteErrors) {
  const struct {
    const char *name, *streams;  // where stdout and stderr go; the pipe is closed
    std::string says;
  } cases[] = {
      {"standard output", "2>err", "tiny: standard output: Broken pipe\n"},
      {"stderr, with a trace on it", "--trace=keyboard 2>&1 >out", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(At("sound.wav"));
    fs::remove(At("end.txt"));
    std::ofstream{At("err")};
    // the reader has gone before the run writes
    RunShell("cd " + dir_.string() + " && { sleep 0.3; " TINY_PATH " --headless " + kKeys + " --wav=sound.wav" +
             " --screenshot=exit:end.txt " + c.streams + "; echo $? >status; } | (exec 0<&-; sleep 1)");
    EXPECT_EQ(ReadFile(At("status")), "1\n");
    EXPECT_EQ(ReadFile(At("err")), c.says);
    EXPECT_NE(ReadFile(At("end.txt")).find("TINY ENDS"), std::string::npos) << "the exit screenshot";
    EXPECT_GT(fs::file_size(At("sound.wav")), 80u);
  }
}

// --help and --version to a full disk fail as cat does: one line, status 1.
TEST_F(TinyRuns, FullStandardOutputIsAnError) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "/dev/full is no device here";
  for (const char* option : {"--help", "--version"}) {
    Result r = RunTiny(std::string(option) + " >/dev/full", "", At("err"));
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(ReadFile(At("err")), "tiny: standard output: No space left on device\n") << option;
  }
}

// Runs TINY in a window on a virtual display of its own, with the dummy sound driver.
// xvfb-run's own status may be its clean-up's (5 when its folder would not go), so TINY's
// comes back in a file; its --stats say how far the emulated clock went.
struct WindowRun {
  Result r;
  double wall_seconds = 0, emulated_seconds = -1;
};

WindowRun RunInWindow(const std::string& args, const fs::path& dir) {
  // xvfb-run -a picks a free display number, but two started at once pick the same one:
  // start the search at a number of this process's own
  static int runs = 0;
  std::string server = " -n " + std::to_string(100 + (getpid() * 7 + runs++ * 131) % 800) + " ";
  const std::string status_file = (dir / "status").string(), stats_file = (dir / "stats").string();
  auto start = std::chrono::steady_clock::now();
  WindowRun w;
  // TEST_XVFB_OPTIONS: what the sanitizer build's run adds (scripts/test.sh)
  w.r = RunShell("SDL_AUDIODRIVER=dummy xvfb-run -a" + server + "-s \"-screen 0 640x480x24 $TEST_XVFB_OPTIONS\" sh -c '" TINY_PATH
                 " --stats " + args + " 2>" + stats_file + "; echo $? >" + status_file + "'");
  w.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(status_file);
  w.r.status = -1;
  in >> w.r.status;
  std::string stats = ReadFile(stats_file);
  std::smatch m;
  if (std::regex_search(stats, m, std::regex("emulated seconds: ([0-9.]+)"))) w.emulated_seconds = std::stod(m[1]);
  return w;
}

// SDL, FluidSynth and FFmpeg come with modules beside the programs: they link none of
// them, a headless run needs no module, and a window, or General MIDI, without its
// module is one line and exit status 1.
TEST_F(TinyRuns, OnlyAWindowOrGeneralMidiNeedsItsModule) {
  for (const char* program : {TINY_PATH, TEXTMENU_PATH}) {
    Result needed = RunShell(std::string("readelf -d ") + program);
    ASSERT_EQ(needed.status, 0);
    for (const char* lib : {"libSDL2", "libfluidsynth", "libavcodec", "libglib", "libpulse", "libX11"})
      EXPECT_EQ(needed.out.find(lib), std::string::npos) << lib << " in\n" << needed.out;
  }
  const fs::path bin = At("bin");
  auto module = [&](const char* built) {
    return (bin / fs::relative(built, fs::path(TINY_PATH).parent_path())).lexically_normal().string();
  };
  fs::create_directories(bin);
  fs::copy_file(TINY_PATH, bin / "tiny");
  fs::copy_file(TEXTMENU_PATH, bin / "textmenu");
  const std::string missing = ": cannot open shared object file: No such file or directory\n";
  const struct {
    std::string command;
    int status;
    std::string err;
  } cases[] = {
      {std::string("tiny --headless ") + kKeys, 7, ""},
      {std::string("tiny ") + kKeys, 1, "tiny: cannot load the window module: " + module(WINDOW_MODULE_PATH) + missing},
      {"textmenu --headless --until=3", 124, ""},
      {"textmenu --headless --until=3 -- -gm", 1,
       "textmenu: cannot load the synthesizer module: " + module(SYNTH_MODULE_PATH) + missing},
  };
  for (const auto& c : cases) {
    Result r = RunShell("cd " + dir_.string() + " && bin/" + c.command + " 2>stderr");
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(ReadFile(At("stderr")), c.err) << c.command;
    if (c.command.starts_with("tiny")) {
      EXPECT_EQ(r.out, c.status == 7 ? kOutput : "") << c.command;
    }
  }
}

TEST_F(TinyRuns, WindowUnderAVirtualDisplay) {
  if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "no xvfb-run";
  // --exit: the window closes when the program ends (at 1.7 s); the key at 30 s never comes
  WindowRun w = RunInWindow(std::string(kKeys) + ",30:Space --exit --screenshot=exit:" + At("end.txt"), dir_);
  EXPECT_EQ(w.r.status, 7);
  // piped, the standard output is the program's own bytes; the screen it left is in the capture
  EXPECT_EQ(w.r.out, kOutput);
  EXPECT_NE(ReadFile(At("end.txt")).find("TINY ENDS"), std::string::npos);
  EXPECT_GT(w.emulated_seconds, 1.6);
  EXPECT_LT(w.emulated_seconds, 3) << "the run went on after the program's end";
}

// The virtual display is 640x480: no scale larger than 1 fits. The line says where the
// scale came from.
TEST_F(TinyRuns, AScaleTooLargeForTheScreenSaysWhereItCameFrom) {
  if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "no xvfb-run";
  std::ofstream(At("big.conf")) << "# mine\nscale = 3\n";
  const std::pair<std::string, std::string> cases[] = {
      {"--scale=3", "tiny: --scale=3 is larger than the screen: the window opens at 1\n"},
      {"--config=" + At("big.conf"), "tiny: " + At("big.conf") + ":2: scale = 3 is larger than the screen: the window opens at 1\n"},
  };
  for (const auto& [args, says] : cases) {
    WindowRun w = RunInWindow(std::string(kKeys) + " --exit " + args, dir_);
    EXPECT_EQ(w.r.status, 7);
    std::string err = ReadFile(At("stats"));
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), says) << err;
  }
}

TEST_F(TinyRuns, WindowWaitsAtThePromptForAKey) {
  if (std::system("command -v xvfb-run >/dev/null") != 0) GTEST_SKIP() << "no xvfb-run";
  // the program ends at 1.7 s; the window shows the prompt until the key at 3.5 s
  WindowRun w = RunInWindow(std::string(kKeys) + ",3.5:Space --screenshot=exit:" + At("end.txt"), dir_);
  EXPECT_EQ(w.r.status, 7) << "the program's status, not the key's";
  EXPECT_EQ(w.r.out, kOutput);
  EXPECT_EQ(ReadFile(At("end.txt")), "TINY ENDS\n\nC:\\>\n" + std::string(22, '\n'));
  EXPECT_GE(w.emulated_seconds, 3.5) << "the key at 3.5 s ended the run";
  EXPECT_GE(w.wall_seconds, 3.4) << "the window keeps to real time";
}

}  // namespace
