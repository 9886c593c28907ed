/*
 * Remembers the first write error on stdout across calls, so that a later flush that succeeds
 * still returns false.
 */
#include "host/core/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

int first_error = 0;  // errno of the first failed write
bool reported = false;

// Callers clear errno before they write, so zero here means that no reason was given, and EIO
// takes its place.
void note_error() {
  if (!first_error) first_error = errno ? errno : EIO;
}

}  // namespace

void write_stdout(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) note_error();
}

bool flush_stdout(const std::string& name) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_error();
  if (!first_error) return true;
  if (!reported) std::fprintf(stderr, "%s: standard output: %s\n", name.c_str(), std::strerror(first_error));
  reported = true;
  return false;
}

bool stderr_intact() { return std::fflush(stderr) == 0 && !std::ferror(stderr); }

}  // namespace host
