#include "text/asset_file.h"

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

// The write counts only once the bytes are out of the buffer and the file is closed
// (a full disk shows there).
void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) failed("cannot write", path, errno);
  int err = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) err = errno;
  if (std::fclose(f) != 0 && !err) err = errno;
  if (err) failed("cannot write", path, err);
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
