// A file's ending says its kind (.png, .wav, .mkv, ...), in capitals as well: x.MKV is
// a Matroska file as x.mkv is.
#pragma once
#include <string_view>

namespace host {

// Whether `path` ends in `ending` (given in lower case), whatever the letters' case.
bool has_ending(std::string_view path, std::string_view ending);

}  // namespace host
