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

// Lines before the first section marker are comments ('#') or blank. A line "=name",
// with `name` one of `required` or `optional`, starts that section; every other line
// after it up to the next marker is taken as it is. An optional section not given comes
// back empty. Throws std::runtime_error for a line before the first marker that is no
// comment (the line is named) and for a required section that is not there, so that a
// file of something else (binary, UTF-16, empty) is never taken for a blank source.
Sections read_sections(std::string_view text, std::initializer_list<const char*> required,
                       std::initializer_list<const char*> optional = {});

}  // namespace tools
