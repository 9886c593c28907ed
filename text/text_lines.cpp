/*
 * Cuts a source into numbered lines and files them under their section markers. The numbers are
 * set before any line is sorted away, so errors found later in a section still point into the
 * source file.
 */
#include "text/text_lines.h"

#include <set>
#include <stdexcept>

#include "text/excerpt.h"

namespace tools {

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // With no line feed left, `end` is npos and substr takes the whole rest.
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(Line{number++, std::string(line)});
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Sections read_sections(std::string_view text, std::initializer_list<const char*> required,
                       std::initializer_list<const char*> optional) {
  Sections sections;
  std::set<std::string> known(optional.begin(), optional.end()), seen;
  known.insert(required.begin(), required.end());
  std::vector<Line>* current = nullptr;
  for (Line& line : split_lines(text)) {
    // A name outside `known` makes no marker, so "=foo" inside a section stays as text. A repeated
    // marker goes on adding to its section.
    std::string name = line.text.size() > 1 && line.text[0] == '=' ? line.text.substr(1) : std::string();
    if (known.count(name)) {
      // The pointer stays good while more sections are added, because std::map does not move its
      // elements.
      current = &sections[name];
      seen.insert(name);
    } else if (current) {
      current->push_back(std::move(line));
    } else if (!line.text.empty() && line.text[0] != '#') {
      throw std::runtime_error("line " + std::to_string(line.number) + ": neither a comment (#) nor a section (=" +
                               *required.begin() + ", ...): '" + excerpt(line.text) + "'");
    }
  }
  for (const char* name : required)
    if (!seen.count(name)) throw std::runtime_error(std::string("no =") + name + " section");
  for (const char* name : optional) sections[name];
  return sections;
}

}  // namespace tools
