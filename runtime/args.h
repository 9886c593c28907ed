// The first command-line argument, read from the command tail in the PSP.
#pragma once
#include <string>

// The first run of characters above blank in the command tail; empty if there is none.
std::string FirstArgument();
