// build_art_screen SOURCE OUTPUT: wavetext's status band and art screen to their cells.
#include "text/asset_file.h"
#include "tools/art_screen.h"

int main(int argc, char** argv) { return tools::build_asset(argc, argv, tools::build_art_screen); }
