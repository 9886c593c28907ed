// build_rad_module SCORE OUTPUT: a score to a version 1 RAD module.
#include "text/asset_file.h"
#include "tools/rad_module.h"

int main(int argc, char** argv) { return tools::build_asset(argc, argv, tools::build_rad_module); }
