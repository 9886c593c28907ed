// The header named through a macro.
#define STRAY "../../../pc/scheduler.h"
#include STRAY
