// Running TINY as a user does, for the front ends' tests: the command line, what it
// prints, its exit status, and a fresh folder per test for the files it leaves.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/scratch_path.h"

namespace tiny_runs {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
};

// Runs a shell command line: what it prints on stdout, and its exit status.
inline Result RunShell(const std::string& command) {
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// `prefix` goes before the command, `errors` says where its stderr goes.
inline Result RunTiny(const std::string& args, const std::string& prefix = "", const std::string& errors = "/dev/null") {
  return RunShell(prefix + TINY_PATH " " + args + " 2>" + errors);
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TinyRuns : public testing::Test {
 protected:
  void SetUp() override {
    // one folder per test and process: a sanitizer build's run may go on beside this one
    dir_ = ScratchPath("tiny_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

}  // namespace tiny_runs
