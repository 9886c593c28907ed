// A front end's header, which takes the machine in.
#include "host/core/session.h"
