// A relative path to a header of pc/ that compiles on its own.
#include "../../../pc/scheduler.h"
