// A file name in the temporary folder that is this test process's own: the same test of
// another build or another checkout may be running beside this one.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

inline std::string ScratchPath(const std::string& name) {
  return testing::TempDir() + "test_" + std::to_string(getpid()) + "_" + name;
}
