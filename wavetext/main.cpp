#include "host/core/run.h"
#include "wavetext/wavetext.h"

int main(int argc, char** argv) { return host::run(argc, argv, program); }
