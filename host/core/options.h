// The front ends' command line: `PROGRAM [OPTIONS] [--] [DOS ARGUMENTS...]`. Options are
// long (`--name`, `--name=value`); the first other word, and every word after `--`,
// make the DOS command tail.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/key_script.h"
#include "host/video/video_file.h"
#include "host/core/when.h"

namespace host {

struct Screenshot {
  When when;
  std::string file;  // .png, .txt or .bin
  friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

struct Options {
  bool headless = false;
  bool fullscreen = false;
  bool exit_at_end = false;  // the window closes when the program ends
  int scale = 1;
  bool stats = false;
  bool help = false;
  bool version = false;
  std::vector<KeyEvent> keys;
  std::vector<Screenshot> screenshots;
  std::string frames_dir;
  std::string wav_file;
  std::string video_file;  // .mkv or .mp4
  VideoShape video;
  std::optional<When> until;
  std::optional<std::uint32_t> clock_hundredths;  // unset: the front end's default
  unsigned free_memory_kb = 560;
  std::string soundfont;
  std::string midi_port;
  std::vector<std::string> trace;  // devices whose port accesses go to stderr
  std::string command_tail;  // as DOS stores it: a blank, then the words; or empty
  // The settings the config file made and the command line left: key -> "PATH:LINE".
  std::map<std::string, std::string> set_in_file;
};

// A bad option or value; what() is the line to show.
struct OptionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// `args` excludes the program's own name. The config file's settings come first and the
// command line overrides them: the file is `default_config` (none when empty; a missing
// one is no error), or the one --config=FILE names; --no-config, --help and --version
// read none. Throws OptionError; for the file's lines, what() names the file and line.
Options parse_options(const std::vector<std::string>& args, const std::string& default_config = "");

// How a message names where setting `key` came from: "--key", or "PATH:LINE: key".
std::string named(const Options& o, const std::string& key);

// "HH:MM:SS.hh" as hundredths of a second since midnight.
std::optional<std::uint32_t> parse_clock(std::string_view text);

// What --help says of a program before its options: what it is, its keys, its DOS
// arguments, each a phrase that the help makes a sentence of.
struct About {
  std::string what;           // "a mode 13h intro ..."
  std::string keys;           // "Esc leaves ..."
  std::string dos_arguments;  // "-nosound (no music), ..."
};

// The help: what the program is, its keys and DOS arguments, the options, the window's
// keys, and where the config file is looked for.
std::string usage(const std::string& program, const About& about, const std::string& default_config);

}  // namespace host
