// Another program's header: a program reaches only its own, the runtime's and the players'.
#include "textmenu/textmenu.h"
