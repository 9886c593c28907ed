#include "host/core/run.h"
#include "snowfall/snowfall.h"

int main(int argc, char** argv) { return host::run(argc, argv, Snowfall); }
