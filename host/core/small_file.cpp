/*
 * Opens the path first and checks the open descriptor, so the type and size tested belong to the
 * same file that is then read, in pieces of up to 64 KB, into one string.
 */
#include "host/core/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace host {

std::string read_small_file(const std::string& path, std::size_t limit) {
  auto fail = [](const std::string& why) { return std::runtime_error(why); };
  // non-blocking, so that opening a FIFO with no writer does not wait for one
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw fail(std::strerror(errno));
  // Declared once the open has succeeded, so the return and each throw below close the descriptor.
  struct Close {
    int fd;
    ~Close() { close(fd); }
  } closing{fd};
  struct stat st{};
  if (fstat(fd, &st) != 0) throw fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw fail(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) throw fail("not a regular file");
  const std::string mb = std::to_string(limit >> 20) + " MB";
  if (std::uint64_t(st.st_size) > limit) throw fail("larger than " + mb);
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw fail(std::strerror(errno));
    if (n == 0) return text;
    text.append(buf, std::size_t(n));
    // The size from fstat is only a first test; this one keeps the text from growing more than one
    // buffer past the limit.
    if (text.size() > limit) throw fail("larger than " + mb);  // it grew while read
  }
}

}  // namespace host
