// build_caption_font PICTURE OUTPUT: wavetext's caption font picture to its glyph table.
#include "text/asset_file.h"
#include "tools/caption_font.h"

int main(int argc, char** argv) { return tools::build_asset(argc, argv, tools::build_caption_font); }
