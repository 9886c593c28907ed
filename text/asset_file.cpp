#include "text/asset_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace tools {

namespace {

[[noreturn]] void failed(const char* what, const std::string& path, int err) {
  throw std::runtime_error(std::string(what) + " " + path + ": " + std::strerror(err));
}

}  // namespace

// A directory opens like a file but gives no bytes: the read's error says so.
std::string read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) failed("cannot read", path, errno);
  std::string text;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  int err = std::ferror(f) ? errno : 0;
  std::fclose(f);
  if (err) failed("cannot read", path, err);
  return text;
}

// The bytes go to a new file beside `path` that takes its name only once they are all
// on the disk, so that a full disk or a stopped build never leaves half a file under
// the name (and a reader sees the old file or the new one). A device or a pipe
// (/dev/stdout) is written as it is.
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  struct stat st {};
  const bool in_place = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  const std::string temp = in_place ? path : path + "." + std::to_string(getpid()) + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CLOEXEC | (in_place ? O_TRUNC : O_CREAT | O_EXCL), 0666);
  if (fd < 0) failed("cannot write", path, errno);
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && !err;) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += std::size_t(n);
    else if (n < 0 && errno != EINTR)
      err = errno;
    else if (n == 0)
      err = EIO;
  }
  if (!err && !in_place && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && !err) err = errno;
  if (!err && !in_place && rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    if (!in_place) unlink(temp.c_str());
    failed("cannot write", path, err);
  }
}

int build_asset(int argc, char** argv, std::vector<std::uint8_t> (*build)(std::string_view)) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE OUTPUT\n", argv[0]);
    return 2;
  }
  try {
    std::string source = read_file(argv[1]);
    std::vector<std::uint8_t> built;
    try {
      built = build(source);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
      return 1;
    }
    write_file(argv[2], built);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

}  // namespace tools
