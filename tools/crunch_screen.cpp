// crunch_screen SOURCE OUTPUT: a text picture with its colour layer to a crunched screen.
#include "text/asset_file.h"
#include "tools/screen_cruncher.h"

int main(int argc, char** argv) { return tools::build_asset(argc, argv, tools::crunch_screen); }
