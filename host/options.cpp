/*
 * Turns the argument list into an Options value. parse_options walks the leading --name[=value]
 * arguments, passes each to apply and joins the rest into the DOS command tail. apply checks
 * values with parsers that mostly answer nullopt for malformed text, which it turns into an
 * OptionError that names the option. Screenshots and key events add up when their option is
 * repeated; for the other options with a value the last one wins.
 */
#include "host/options.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// The PSP's 128-byte tail area holds the length byte, these 126 characters and a closing carriage
// return.
constexpr std::size_t kMaxTail = 126;  // what fits in the PSP after its length byte

// Takes the whole of `s` as one decimal number in lo..hi, both included. Trailing characters, an
// empty string and a value too large for T all give nullopt.
template <typename T>
std::optional<T> parse_number(std::string_view s, T lo, T hi) {
  T n{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || n < lo || n > hi) return std::nullopt;
  return n;
}

std::string read_script_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw OptionError("--keys: cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Screenshot parse_screenshot(std::string_view v) {
  std::size_t colon = v.find(':');
  // The first colon splits, as no form of WHEN contains one; later colons belong to the file name,
  // so "exit:a:b.png" names "a:b.png".
  std::optional<When> when = colon == std::string_view::npos ? std::nullopt : parse_when(v.substr(0, colon), true);
  // A missing colon or a bad WHEN leaves the name empty, so both end in the same error as a
  // missing file, and *when below always has a value.
  std::string file(when ? v.substr(colon + 1) : "");
  if (file.empty()) throw OptionError("--screenshot: expected WHEN:FILE, got '" + std::string(v) + "'");
  if (!file.ends_with(".png") && !file.ends_with(".txt") && !file.ends_with(".bin"))
    throw OptionError("--screenshot: " + file + " does not end in .png, .txt or .bin");
  return {*when, file};
}

// Applies one `--name[=value]`; false when there is no such option.
bool apply(Options& o, std::string_view name, std::optional<std::string_view> value) {
  // Refuses "--name" and "--name=" alike. The view it returns points into the caller's argument,
  // so what is kept in Options has to be copied.
  auto need = [&](const char* what) -> std::string_view {
    if (!value || value->empty()) throw OptionError("--" + std::string(name) + " needs a value: " + what);
    return *value;
  };
  auto flag = [&](bool& b) {
    if (value) throw OptionError("--" + std::string(name) + " takes no value");
    b = true;
  };
  // Reads *value, so it may be used only after need() has passed.
  auto bad = [&](const char* what) { return OptionError("--" + std::string(name) + ": " + what + ", got '" + std::string(*value) + "'"); };
  if (name == "headless") flag(o.headless);
  else if (name == "fullscreen") flag(o.fullscreen);
  else if (name == "stats") flag(o.stats);
  else if (name == "help") flag(o.help);
  else if (name == "version") flag(o.version);
  else if (name == "scale") {
    auto n = parse_number<int>(need("N"), 1, 16);
    if (!n) throw bad("expected a whole number from 1 to 16");
    o.scale = *n;
  } else if (name == "keys") {
    // need() has refused an empty value, so v[0] exists.
    std::string_view v = need("SCRIPT or @FILE");
    std::string script = v[0] == '@' ? read_script_file(std::string(v.substr(1))) : std::string(v);
    try {
      std::vector<KeyEvent> more = parse_key_script(script);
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
  } else if (name == "until") {
    // "exit" is not allowed here, as parse_when's second argument is left at false.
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
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::uint32_t> parse_clock(std::string_view t) {
  // With the length and the separators fixed, each field below is exactly two characters, so
  // "1:02:03.04" is refused.
  if (t.size() != 11 || t[2] != ':' || t[5] != ':' || t[8] != '.') return std::nullopt;
  auto h = parse_number<std::uint32_t>(t.substr(0, 2), 0, 23);
  auto m = parse_number<std::uint32_t>(t.substr(3, 2), 0, 59);
  auto s = parse_number<std::uint32_t>(t.substr(6, 2), 0, 59);
  auto c = parse_number<std::uint32_t>(t.substr(9, 2), 0, 99);
  if (!h || !m || !s || !c) return std::nullopt;
  // Hundredths of a second since midnight: "01:02:03.04" gives 62 minutes, 3723 seconds, then
  // 372304. The largest is 8639999.
  return ((*h * 60 + *m) * 60 + *s) * 100 + *c;
}

Options parse_options(const std::vector<std::string>& args) {
  Options o;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    std::string_view a = args[i];
    if (a == "--") {
      ++i;
      break;
    }
    // The first argument that is no option ends the options and stays for the DOS program, as does
    // everything after it, even text like "--stats".
    if (a.size() < 3 || a.substr(0, 2) != "--") break;
    std::size_t eq = a.find('=');
    // The name lies between the dashes and the '=': in "--scale=3" eq is 7, which leaves 5
    // characters.
    std::string_view name = a.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
    std::optional<std::string_view> value;
    // Only the first '=' splits, so a value may hold more of them. "--wav=" gives an empty value,
    // not a missing one.
    if (eq != std::string_view::npos) value = a.substr(eq + 1);
    if (!apply(o, name, value)) throw OptionError("unknown option --" + std::string(name) + " (see --help)");
  }
  // Each argument brings its own leading space, as in a DOS tail: "a" and "b" become " a b", which
  // counts as 4 towards the limit.
  for (; i < args.size(); ++i) o.command_tail += " " + args[i];
  if (o.command_tail.size() > kMaxTail)
    throw OptionError("the DOS command line is longer than " + std::to_string(kMaxTail) + " characters");
  return o;
}

// The text is written by hand, so an option added to apply needs its line here too.
std::string usage(const std::string& program) {
  return "usage: " + program + R"( [OPTIONS] [--] [DOS ARGUMENTS...]
  --headless             no window, no sound device; as fast as possible, reproducible
  --scale=N              window size as N times the 4:3 picture (default 1)
  --fullscreen           start full screen (Alt+Enter toggles)
  --keys=SCRIPT|@FILE    key events: WHEN:KEY, WHEN:+KEY (hold), WHEN:-KEY (release),
                         comma-separated; WHEN is seconds (2.5) or a frame (175f)
  --screenshot=WHEN:FILE the displayed frame at WHEN (or exit) as .png, .txt or .bin
  --frames=DIR           every displayed frame as DIR/000001.png, ...
  --wav=FILE             the sound output (48 kHz, 16-bit stereo)
  --until=WHEN           end the run then (exit status 124)
  --clock=HH:MM:SS.hh    time of day at start
  --free-memory=KB       conventional memory DOS can hand out (default 560)
  --soundfont=FILE       General MIDI SoundFont for the MPU-401's synthesizer
  --midi-port=PORT       send the MPU-401's MIDI to this ALSA port instead
  --stats                at exit: emulated seconds, frames, late frames, underruns, CPU
  --help, --version
)";
}

}  // namespace host
