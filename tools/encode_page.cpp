// encode_page SOURCE OUTPUT: a UTF-8 page text to code page 866 rows of 80.
#include "text/asset_file.h"
#include "tools/page_encoder.h"

int main(int argc, char** argv) { return tools::build_asset(argc, argv, tools::encode_page); }
