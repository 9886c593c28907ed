// Splitting asset sources into numbered lines and named sections.
#pragma once
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct Line {
  int number;  // 1-based, in the source file
  std::string text;
};

// The lines of a text, without their line ends (LF or CR LF); a final line end adds no line.
std::vector<Line> split_lines(std::string_view text);

using Sections = std::map<std::string, std::vector<Line>>;

// Lines before the first section marker are comments. A line "=name", with `name` one
// of `names`, starts that section; every other line after it up to the next marker is
// taken as it is. Sections not given come back empty.
Sections read_sections(std::string_view text, std::initializer_list<const char*> names);

}  // namespace tools
