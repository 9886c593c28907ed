// A bad entry as an error message shows it: at most 40 columns, printable characters as
// they are (UTF-8 included), other bytes and the backslash as \xNN (4 columns), and
// "..." where it was cut, so that a 5 MB line or binary bytes never reach the terminal.
#pragma once
#include <string>
#include <string_view>

namespace tools {

std::string excerpt(std::string_view text);

}  // namespace tools
