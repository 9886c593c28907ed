// A capture's file is written under a temporary name in its own folder and renamed into
// place once it is complete: a reader never finds half a file under its name, and two
// runs that write the same file leave one of them whole, never a mix of both.
#pragma once
#include <cstdio>
#include <string>

namespace host {

class FileInPlace {
 public:
  // Creates the temporary file (".NAME.PID-N" beside PATH, or beside the file a link
  // at PATH leads to) and opens it for writing; throws std::runtime_error "cannot write
  // PATH: WHY". A PATH that is there and no regular file (/dev/null, a FIFO) is
  // written as it is, and never renamed over.
  explicit FileInPlace(const std::string& path);
  ~FileInPlace();  // a file not placed is removed
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;

  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  const std::string& temporary() const { return temporary_; }
  // Closes the file (for a writer that opens the temporary file by its name); the errno
  // of a failed close, else 0.
  int close();
  // Closes the file when still open and renames it to PATH: the errno of what failed,
  // else 0. Once.
  int place();

 private:
  std::string path_, target_, temporary_;  // target_: the file renamed over
  std::FILE* file_ = nullptr;
  bool placed_ = false;
};

// "cannot write PATH: " and errno's text.
std::string cannot_write(const std::string& path, int err);

}  // namespace host
