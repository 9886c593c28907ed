#include "host/core/run.h"
#include "tests/host/tiny_intro.h"

int main(int argc, char** argv) { return host::run(argc, argv, Tiny); }
