// A comment inside the directive.
#include /* the keyboard */ "pc/keyboard.h"
