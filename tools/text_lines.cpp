/*
 * Splits a text into lines that keep their source line numbers, and sorts those lines under named
 * markers for callers that report errors by line.
 */
#include "tools/text_lines.h"

namespace tools {

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(Line{number++, std::string(line)});
    if (end == std::string_view::npos) break;
    // After a final line end nothing is left, so the loop stops without adding an empty line.
    text.remove_prefix(end + 1);
  }
  return lines;
}

Sections read_sections(std::string_view text, std::initializer_list<const char*> names) {
  Sections sections;
  // Every name gets its entry first, so only these count as markers and at() finds each one.
  for (const char* n : names) sections[n];
  std::vector<Line>* current = nullptr;
  for (Line& line : split_lines(text)) {
    auto it = line.text.size() > 1 && line.text[0] == '=' ? sections.find(line.text.substr(1)) : sections.end();
    if (it != sections.end()) {
      current = &it->second;
    } else if (current) {
      current->push_back(std::move(line));
    }
  }
  return sections;
}

}  // namespace tools
