/*
 * Turns command-line words and config file lines into an Options struct, and composes the help
 * text. The command line is cut into words first, then the config file is applied, and the words
 * last. Both sources go through the same setting functions and differ in the name that the
 * messages show. What follows the options becomes the DOS command tail, and checks that involve
 * several options wait until all words have been applied. Bad input throws OptionError, so the
 * caller never gets a half-filled struct.
 */
#include "host/core/options.h"

#include <charconv>

#include "host/core/config_file.h"
#include "host/core/file_ending.h"
#include "host/core/small_file.h"
#include "text/excerpt.h"

namespace host {

namespace {

// The PSP's tail holds a length byte, then at most 127 bytes: the characters and the
// carriage return that ends them.
constexpr std::size_t kMaxTail = 126;
// An .mp4's size: even sides (yuv420p), up to 8K.
constexpr int kMinVideoSide = 64, kMaxVideoWidth = 7680, kMaxVideoHeight = 4320;

// The number must fill the whole text and lie from `lo` to `hi`, both included: `12x`, an empty
// text and a value too big for T all give nullopt. std::from_chars skips no blanks and takes no
// plus sign, and no minus sign for an unsigned T.
template <typename T>
std::optional<T> parse_number(std::string_view s, T lo, T hi) {
  T n{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || n < lo || n > hi) return std::nullopt;
  return n;
}

// A file that cannot be read to its end (a directory, an I/O error) is refused like a
// missing one, never taken as an empty script.
std::string read_script_file(const std::string& path) {
  try {
    return read_small_file(path);
  } catch (const std::runtime_error& e) {
    throw OptionError("--keys: cannot read " + path + ": " + e.what());
  }
}

Screenshot parse_screenshot(std::string_view v) {
  // The first colon splits the text, so the file name may hold more of them: `2.5:a:b.png` names
  // the file `a:b.png`. A missing colon or an unreadable time leaves `file` empty, so the one test
  // for an empty name covers these cases too, and `*when` is set once it has passed.
  std::size_t colon = v.find(':');
  std::optional<When> when = colon == std::string_view::npos ? std::nullopt : parse_when(v.substr(0, colon), true);
  std::string file(when ? v.substr(colon + 1) : "");
  if (file.empty()) throw OptionError("--screenshot: expected WHEN:FILE, got '" + tools::excerpt(v) + "'");
  if (!has_ending(file, ".png") && !has_ending(file, ".txt") && !has_ending(file, ".bin"))
    throw OptionError("--screenshot: " + tools::excerpt(file) + " does not end in .png, .txt or .bin");
  return {*when, file};
}

// Applies one option; false when there is no such option. `shown` is the option as the
// messages name it: `--name` on the command line, `name` in the config file.
bool apply(Options& o, std::string_view name, std::optional<std::string_view> value, const std::string& shown) {
  // An empty value is refused like a missing one; otherwise `--wav=` would look the same as no
  // --wav at all.
  auto need = [&](const char* what) -> std::string_view {
    if (!value || value->empty()) throw OptionError(shown + " needs a value: " + what);
    return *value;
  };
  // A settable flag that has a value is dealt with in apply_setting() and does not get here, so a
  // value seen here belongs to a flag that takes none.
  auto flag = [&](bool& b) {
    if (value) throw OptionError(shown + " takes no value");
    b = true;
  };
  // Reads `*value`, so call it only after need() has made sure that there is one.
  auto bad = [&](const char* what) { return OptionError(shown + ": " + what + ", got '" + tools::excerpt(*value) + "'"); };
  if (name == "headless") flag(o.headless);
  else if (name == "fullscreen") flag(o.fullscreen);
  else if (name == "exit") flag(o.exit_at_end);
  else if (name == "stats") flag(o.stats);
  else if (name == "help") flag(o.help);
  else if (name == "version") flag(o.version);
  else if (name == "scale") {
    auto n = parse_number<int>(need("N"), 1, 16);
    if (!n) throw bad("expected a whole number from 1 to 16");
    o.scale = *n;
  } else if (name == "keys") {
    std::string_view v = need("SCRIPT or @FILE");
    // v[0] exists because need() refuses an empty value.
    std::string script = v[0] == '@' ? read_script_file(std::string(v.substr(1))) : std::string(v);
    try {
      std::vector<KeyEvent> more = parse_key_script(script);
      // A repeated --keys adds its events after those of the earlier scripts instead of replacing
      // them.
      o.keys.insert(o.keys.end(), more.begin(), more.end());
    } catch (const ScriptError& e) {
      throw OptionError("--keys: " + std::string(e.what()));
    }
  } else if (name == "screenshot") {
    o.screenshots.push_back(parse_screenshot(need("WHEN:FILE")));
  } else if (name == "frames") {
    o.frames_dir = need("DIR");
  } else if (name == "wav") {
    o.wav_file = need("FILE");
  } else if (name == "video") {
    if (!o.video_file.empty()) throw OptionError(shown + " given twice: a run records one video");
    o.video_file = need("FILE");
    if (!is_video_file(o.video_file)) throw bad("expected a file ending in .mkv (lossless) or .mp4");
  } else if (name == "video-size") {
    std::string_view v = need("WxH");
    std::size_t x = v.find('x');
    auto w = parse_number<int>(v.substr(0, x), kMinVideoSide, kMaxVideoWidth);
    // The test for a missing `x` is needed because npos + 1 wraps to 0: the height would be read
    // from the start of the text, and `640` would pass as 640x640.
    auto h = x == std::string_view::npos ? std::nullopt : parse_number<int>(v.substr(x + 1), kMinVideoSide, kMaxVideoHeight);
    if (!w || !h || *w % 2 || *h % 2) throw bad("expected even WIDTHxHEIGHT from 64x64 to 7680x4320");
    o.video.width = *w, o.video.height = *h;
  } else if (name == "video-fps") {
    auto fps = parse_number<int>(need("N"), 1, 70);
    if (!fps) throw bad("expected a whole number of frames a second from 1 to 70");
    o.video.fps = *fps;
  } else if (name == "until") {
    o.until = parse_when(need("WHEN"));
    if (!o.until) throw bad("expected seconds (2.5) or a frame number (175f)");
  } else if (name == "clock") {
    o.clock_hundredths = parse_clock(need("HH:MM:SS.hh"));
    if (!o.clock_hundredths) throw bad("expected HH:MM:SS.hh");
  } else if (name == "free-memory") {
    auto kb = parse_number<unsigned>(need("KB"), 0, 640);
    if (!kb) throw bad("expected kilobytes from 0 to 640");
    o.free_memory_kb = *kb;
  } else if (name == "soundfont") {
    o.soundfont = need("FILE");
  } else if (name == "midi-port") {
    o.midi_port = need("PORT");
  } else if (name == "trace") {
    std::string_view list = need("DEVICE");
    // The `<=` catches a comma at the end: for `pic,` the second pass starts at 4, the length,
    // finds an empty name and throws. For `pic,pit` the names start at 0 and 4, and `at` ends at
    // 8, beyond the length of 7.
    for (std::size_t at = 0; at <= list.size();) {
      std::size_t comma = std::min(list.find(',', at), list.size());
      if (comma == at) throw bad("expected device names, comma-separated");
      o.trace.emplace_back(list.substr(at, comma - at));
      at = comma + 1;
    }
  } else {
    return false;
  }
  return true;
}

// The options a config file may set: those a person sets once. A flag among them takes
// yes or no there, and on the command line as well, so that the command line can undo
// what the file sets.
struct Settable {
  std::string_view name;
  bool Options::*flag;  // null for an option with a value
};
// Each name here also needs its branch in apply(), which handles the values and the bare flags.
// The help and the message for an unknown key list the names from this table.
constexpr Settable kSettable[] = {
    {"scale", nullptr},     {"fullscreen", &Options::fullscreen}, {"exit", &Options::exit_at_end},
    {"soundfont", nullptr}, {"midi-port", nullptr}};

const Settable* settable(std::string_view name) {
  for (const Settable& s : kSettable)
    if (s.name == name) return &s;
  return nullptr;
}

// The words match exactly, so `Yes` is refused.
bool yes_or_no(std::string_view value, const std::string& shown) {
  for (std::string_view yes : {"yes", "true", "on", "1"})
    if (value == yes) return true;
  for (std::string_view no : {"no", "false", "off", "0"})
    if (value == no) return false;
  throw OptionError(shown + ": expected yes or no, got '" + tools::excerpt(value) + "'");
}

// As apply(), and a settable flag takes yes or no.
bool apply_setting(Options& o, std::string_view name, std::optional<std::string_view> value, const std::string& shown) {
  const Settable* s = settable(name);
  // `--fullscreen=no` is settled here, while a bare `--fullscreen` goes on to apply(), which turns
  // it on. `--fullscreen=` has a value, though an empty one, and is refused by yes_or_no().
  if (s && s->flag && value) {
    o.*(s->flag) = yes_or_no(*value, shown);
    return true;
  }
  return apply(o, name, value, shown);
}

std::string settable_names() {
  std::string names;
  for (const Settable& s : kSettable) names += (names.empty() ? "" : ", ") + std::string(s.name);
  return names;
}

void apply_config(Options& o, const std::string& path, bool must_exist) {
  for (const ConfigLine& c : read_config(path, must_exist)) {
    std::string where = path + ":" + std::to_string(c.line) + ": ";
    // An option that exists but is not settable, such as `wav`, is refused here as well.
    if (!settable(c.key)) throw OptionError(where + "unknown key '" + tools::excerpt(c.key) + "' (the file takes " + settable_names() + ")");
    try {
      // The result can be ignored: settable() has accepted the key, and apply() knows every name
      // in kSettable.
      apply_setting(o, c.key, c.value, c.key);
      // Recorded only once the value has been accepted; parse_options() erases the record if the
      // command line sets the same key.
      o.set_in_file[c.key] = path + ":" + std::to_string(c.line);
    } catch (const OptionError& e) {
      throw OptionError(where + e.what());
    }
  }
}

}  // namespace

std::optional<std::uint32_t> parse_clock(std::string_view t) {
  // The length and the three separators fix the shape, so each field is exactly two characters
  // wide: `9:05:00.00` has 10 characters and fails.
  if (t.size() != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') return std::nullopt;
  auto h = parse_number<std::uint32_t>(t.substr(0, 2), 0, 23);
  auto m = parse_number<std::uint32_t>(t.substr(3, 2), 0, 59);
  auto s = parse_number<std::uint32_t>(t.substr(6, 2), 0, 59);
  auto c = parse_number<std::uint32_t>(t.substr(9, 2), 0, 99);
  if (!h || !m || !s || !c) return std::nullopt;
  // For 01:02:03.04 this is 1 * 60 + 2 = 62 minutes, 62 * 60 + 3 = 3723 seconds, and 372304
  // hundredths. The largest result, 8639999 for 23:59:59.99, fits easily.
  return ((*h * 60 + *m) * 60 + *s) * 100 + *c;
}

Options parse_options(const std::vector<std::string>& args, const std::string& default_config) {
  // The views point into `args`, which must outlive the words. A missing value (`--keys`) is kept
  // apart from an empty one (`--keys=`), since flags refuse even an empty one.
  struct Word {
    std::string_view name;
    std::optional<std::string_view> value;
  };
  std::vector<Word> words;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view a = args[i];
    // The `--` itself is skipped and does not reach the DOS program.
    if (a == "--") {
      ++i;
      break;
    }
    // A word such as `-nosound` ends the options with `i` still on it, so it becomes the first DOS
    // argument. Anything after it goes to DOS too, even if it looks like an option.
    if (a.size() < 3 || a.substr(0, 2) != "--") break;
    std::size_t eq = a.find('=');
    // For `--scale=2` the sign is at 7, so the name is the 5 characters from 2 on. Only the first
    // `=` splits, and the value may hold others.
    Word w{a.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2), std::nullopt};
    if (eq != std::string_view::npos) w.value = a.substr(eq + 1);
    words.push_back(w);
  }

  // the config file first, so that the command line overrides it; --help and
  // --version read none, so that they work whatever the file holds
  std::optional<std::string> config;
  bool no_config = false, reads_none = false;
  // This pass looks only for the words that decide which config file is read; unknown names wait
  // for the second pass. If --config is repeated, the last one counts.
  for (const Word& w : words) {
    if (w.name == "config") {
      if (!w.value || w.value->empty()) throw OptionError("--config needs a value: FILE");
      config = std::string(*w.value);
    } else if (w.name == "no-config") {
      if (w.value) throw OptionError("--no-config takes no value");
      no_config = true;
    } else if (w.name == "help" || w.name == "version") {
      reads_none = true;
    }
  }
  if (config && no_config) throw OptionError("--config and --no-config exclude each other");
  Options o;
  if (!no_config && !reads_none) {
    if (config) apply_config(o, *config, true);
    else if (!default_config.empty()) apply_config(o, default_config, false);
  }

  for (const Word& w : words) {
    // Both were handled in the first pass, and apply() would report them as unknown options.
    if (w.name == "config" || w.name == "no-config") continue;
    std::string shown = "--" + std::string(w.name);
    if (!apply_setting(o, w.name, w.value, shown))
      throw OptionError("unknown option " + tools::excerpt(shown) + " (see --help)");
    // The value now comes from the command line, so named() must no longer point to the file.
    // Erasing a key that the file did not set does nothing.
    o.set_in_file.erase(std::string(w.name));
  }
  // Tested after the loop because --video may come after the options that shape it.
  if (o.video_file.empty())
    for (const char* shape : {"video-size", "video-fps"})
      for (const Word& w : words)
        if (w.name == shape) throw OptionError("--" + std::string(shape) + " is for a --video file, and none is given");
  if (o.video.width && has_ending(o.video_file, ".mkv"))
    throw OptionError("--video-size: a .mkv keeps every VGA pixel in its own " + std::to_string(kArchiveWidth) + "x" +
                      std::to_string(kArchiveHeight) + " frame; the size is for .mp4");
  // Each argument brings a blank before it: `a` and `b` make ` a b`, 4 characters, all counted
  // against the limit. Without arguments the tail stays empty.
  for (; i < args.size(); ++i) o.command_tail += " " + args[i];
  if (o.command_tail.size() > kMaxTail)
    throw OptionError("the DOS command line takes " + std::to_string(o.command_tail.size()) +
                      " characters with the blank before it; DOS holds " + std::to_string(kMaxTail));
  return o;
}

// A key that was set nowhere is also named `--key`, as only the file's settings are on record.
std::string named(const Options& o, const std::string& key) {
  auto at = o.set_in_file.find(key);
  return at == o.set_in_file.end() ? "--" + key : at->second + ": " + key;
}

// `text` in lines of at most 80 columns, each after `indent`.
std::string wrapped(const std::string& text, const std::string& indent = "") {
  std::string out, line = indent;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    // The 1 is for the blank between the words. A line with no word on it yet is not broken, so a
    // word too long for 80 columns gets a line of its own without an empty one before it.
    if (line.size() > indent.size() && line.size() + 1 + word.size() > 80) out += line + "\n", line = indent;
    line += (line.size() > indent.size() ? " " : "") + word;
    at = end + 1;
  }
  return out + line + "\n";
}

// Only the opening sentences are wrapped; the option list is printed as typed, so its line breaks
// are kept by hand. The defaults in it, such as 560 for --free-memory, are plain text and have to
// be changed together with the members of Options.
std::string usage(const std::string& program, const About& about, const std::string& default_config) {
  std::string head = wrapped(program + ": " + about.what + ", on a virtual PC of its own (the manual: man " + program + ").");
  if (!about.keys.empty()) head += wrapped("Its keys: " + about.keys + ".");
  if (!about.dos_arguments.empty()) head += wrapped("DOS arguments: " + about.dos_arguments + ".");
  return head + "usage: " + program + R"( [OPTIONS] [--] [DOS ARGUMENTS...]
  --headless             no window, no sound device; as fast as possible, reproducible
  --scale=N              window size as N times the 4:3 picture (default 1)
  --fullscreen           start full screen (Alt+Enter toggles)
  --exit                 close the window when the program ends (else it shows the
                         DOS prompt until a key or the close button)
  --keys=SCRIPT|@FILE    key events: WHEN:KEY, WHEN:+KEY (hold), WHEN:-KEY (release),
                         comma-separated; WHEN is seconds (2.5) or a frame (175f)
  --screenshot=WHEN:FILE the displayed frame at WHEN (or exit) as .png, .txt or .bin
  --frames=DIR           every displayed frame as DIR/000001.png, ...
  --wav=FILE             the sound output (48 kHz, 16-bit stereo)
  --video=FILE           frames and sound as .mkv (lossless: every pixel, FLAC) or
                         .mp4 (H.264 + AAC, for sharing)
  --video-size=WxH       the .mp4's size (default 1440x1080; the 4:3 picture centred)
  --video-fps=N          N frames a second, each the frame on screen at its moment
                         (default: every displayed frame, at the VGA's 70.086 Hz)
  --until=WHEN           end the run then (exit status 124)
  --clock=HH:MM:SS.hh    time of day at start
  --free-memory=KB       conventional memory DOS can hand out (default 560)
  --soundfont=FILE       General MIDI SoundFont for the MPU-401's synthesizer
  --midi-port=PORT       send the MPU-401's MIDI to this ALSA port instead
  --trace=DEVICE         each port access of the device (pic, pit, keyboard, vga,
                         opl2, mpu401; comma-separated) on stderr, with its time
  --stats                at exit: emulated seconds, frames, late frames, underruns,
                         OPL2 writes too soon, MPU-401 bytes lost, CPU
  --config=FILE          read the defaults from FILE instead
  --no-config            read no config file
  --help, --version
Window keys, the PC never sees them: Pause pauses (again: goes on), Ctrl+F5 saves a
screenshot as PROGRAM-NNN.png, Ctrl+F6 starts or stops recording the sound to
PROGRAM-NNN.wav, Alt+V a video to PROGRAM-NNN.mp4 (.mkv after --video=X.mkv),
Ctrl+F8 mutes, Alt+Enter toggles full screen. All start off.
Config file: `key = value` lines with the values the options take, for the keys
  )" + settable_names() + R"(
(a flag takes yes or no, on the command line too: --fullscreen=no). It is read from
$XDG_CONFIG_HOME/)" + kConfigFolder + "/" + kConfigName + R"(, or else from
~/.config/)" + kConfigFolder + "/" + kConfigName + R"(; here: )" +
         (default_config.empty() ? std::string("none, as neither variable is set") : default_config) + R"(.
The command line overrides it.
)";
}

}  // namespace host
