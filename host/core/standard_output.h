// The program's standard output goes through stdio to the host's. A write error there
// (a full disk, a closed pipe) does not stop the run; it is reported once, at the end,
// and changes the exit status, as cat does.
#pragma once
#include <string>
#include <string_view>

namespace host {

void write_stdout(std::string_view bytes);
// Flushes the standard output; after a write error says so on stderr, once, after
// `name`, and returns false.
bool flush_stdout(const std::string& name);
// Flushes stderr; false once a write there has failed (a closed pipe): what went there
// is lost, and nothing can say so.
bool stderr_intact();

}  // namespace host
