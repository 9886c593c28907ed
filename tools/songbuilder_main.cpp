// songbuilder SCORE OUTPUT: a score to the Standard MIDI File a program embeds.
#include "text/asset_file.h"
#include "tools/songbuilder.h"

int main(int argc, char** argv) { return tools::build_asset(argc, argv, tools::build_song); }
