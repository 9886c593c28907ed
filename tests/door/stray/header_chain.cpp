// A header of another extension that takes one of pc/ in.
#include "peek.hpp"
