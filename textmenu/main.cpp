#include "host/core/run.h"
#include "textmenu/textmenu.h"

int main(int argc, char** argv) { return host::run(argc, argv, Textmenu); }
