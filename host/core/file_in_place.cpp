#include "host/core/file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace host {

std::string cannot_write(const std::string& path, int err) { return "cannot write " + path + ": " + std::strerror(err); }

FileInPlace::FileInPlace(const std::string& path) : path_(path) {
  static std::atomic<unsigned> made{0};
  struct stat st{};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // a device or a FIFO (/dev/null, a pipe) takes the bytes as they come; never
    // renamed over
    temporary_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw std::runtime_error(cannot_write(path_, errno));
    placed_ = true;
    return;
  }
  // through a link to a file, the file is replaced, not the link
  std::string target = path;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  target_ = target;
  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // O_EXCL: a name another process (or thread) took is passed over; the file gets the
  // mode a plain create would give it
  for (;;) {
    temporary_ = folder + "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(made++);
    int fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file_ = fdopen(fd, "wb");
      if (file_) return;
      int err = errno;
      ::close(fd);
      unlink(temporary_.c_str());
      throw std::runtime_error(cannot_write(path_, err));
    }
    if (errno != EEXIST) throw std::runtime_error(cannot_write(path_, errno));
  }
}

FileInPlace::~FileInPlace() {
  close();
  if (!placed_) unlink(temporary_.c_str());
}

int FileInPlace::close() {
  if (!file_) return 0;
  int err = std::fclose(file_) == 0 ? 0 : errno;
  file_ = nullptr;
  return err;
}

int FileInPlace::place() {
  int err = close();
  if (placed_) return err;
  placed_ = true;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    if (!err) err = errno;
    unlink(temporary_.c_str());
  }
  return err;
}

}  // namespace host
