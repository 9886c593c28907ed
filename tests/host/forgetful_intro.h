// FORGETFUL, a program that leaves one of its globals out of its start values.
#pragma once
#include <cstdint>

#include "pc/program.h"

extern std::uint16_t kept_count;
extern std::uint16_t forgotten_count;
extern const pc::Program Forgetful;
