// The front end's config file: the defaults a person sets once, as `key = value` lines.
// Blank lines and lines starting with # are skipped; blanks around key and value are
// trimmed; the value is the rest of the line.
#pragma once
#include <string>
#include <vector>

namespace host {

// The folder the package keeps its config in, and the file's name there.
inline constexpr char kConfigFolder[] = "dosintros";
inline constexpr char kConfigName[] = "dosintros.conf";

// $XDG_CONFIG_HOME/dosintros/dosintros.conf, else $HOME/.config/dosintros/dosintros.conf
// (a relative XDG_CONFIG_HOME counts as unset); empty when neither is known. Null for
// an unset variable.
std::string config_path(const char* xdg_config_home, const char* home);
// The same from this process's environment.
std::string default_config_path();

struct ConfigLine {
  int line;  // from 1
  std::string key, value;
};

// The settings of the file at `path`, in file order. A missing file gives none when
// `must_exist` is false. Throws OptionError: "PATH: cannot read: REASON" or
// "PATH:LINE: expected key = value".
std::vector<ConfigLine> read_config(const std::string& path, bool must_exist);

}  // namespace host
