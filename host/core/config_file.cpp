/*
 * Finds the config file's path from the environment and reads the file into numbered key and value
 * pairs. It checks only the form of a line, not whether a key is known. Problems with reading or
 * form leave as OptionError naming the file.
 */
#include "host/core/config_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "host/core/options.h"
#include "host/core/small_file.h"

namespace host {

namespace {

// "\r" counts as a blank, so files with CRLF line ends read the same.
std::string_view trim(std::string_view s) {
  const char* blanks = " \t\r";
  std::size_t first = s.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::string config_path(const char* xdg_config_home, const char* home) {
  std::string base;
  if (xdg_config_home && xdg_config_home[0] == '/') base = xdg_config_home;
  else if (home && home[0] != '\0') base = std::string(home) + "/.config";
  else return {};
  return base + "/" + kConfigFolder + "/" + kConfigName;
}

std::string default_config_path() { return config_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")); }

std::vector<ConfigLine> read_config(const std::string& path, bool must_exist) {
  // Only a missing file is excused; one that exists but cannot be read goes on to the error below.
  if (!must_exist && access(path.c_str(), F_OK) != 0 && errno == ENOENT) return {};
  std::istringstream in;
  try {
    in.str(read_small_file(path));
  } catch (const std::runtime_error& e) {
    throw OptionError(path + ": cannot read: " + e.what());
  }
  std::vector<ConfigLine> lines;
  std::string text;
  for (int n = 1; std::getline(in, text); ++n) {
    std::string_view line = text;
    if (n == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // an editor's UTF-8 mark
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    // A line without "=" and one like "= x" both give an empty key and are refused alike.
    std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(line.substr(0, eq));
    if (key.empty()) throw OptionError(path + ":" + std::to_string(n) + ": expected key = value");
    // The first "=" splits the line: "a = b=c" gives key "a" and value "b=c". An empty value is
    // kept.
    lines.push_back({n, std::string(key), std::string(trim(line.substr(eq + 1)))});
  }
  return lines;
}

}  // namespace host
