// textmenu: a text-mode information intro. A title, a menu of five entries over an
// ASCII-art backdrop, three pages, a mock error and the credits, each screen change a
// palette fade, with a MIDI song in the background.
#pragma once
#include "pc/program.h"

extern const pc::Program Textmenu;
