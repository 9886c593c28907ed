// Takes the scheduler in for header_chain.cpp.
#pragma once
#include "../../../pc/scheduler.h"
