// Turns a binary asset into a C++ source that defines its bytes and size.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bin2cpp INPUT SYMBOL OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bin2cpp: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) return 1;
  std::fprintf(out, "extern const unsigned char %s[];\nextern const unsigned %s_size;\n", argv[2], argv[2]);
  std::fprintf(out, "alignas(16) const unsigned char %s[] = {", argv[2]);
  for (size_t i = 0; i < bytes.size(); ++i)
    std::fprintf(out, "%s%u,", i % 24 ? "" : "\n", bytes[i]);
  if (bytes.empty()) std::fprintf(out, "0");
  std::fprintf(out, "\n};\nconst unsigned %s_size = %zu;\n", argv[2], bytes.size());
  return std::fclose(out) == 0 ? 0 : 1;
}
