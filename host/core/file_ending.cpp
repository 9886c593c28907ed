/*
 * Compares a path's last characters with an ending; the unsigned char cast matters because tolower
 * is undefined for negative values.
 */
#include "host/core/file_ending.h"

#include <cctype>

namespace host {

bool has_ending(std::string_view path, std::string_view ending) {
  if (path.size() < ending.size()) return false;
  std::string_view tail = path.substr(path.size() - ending.size());
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i]) return false;
  return true;
}

}  // namespace host
