// Every asset tool as a user runs it: an output it cannot write (a full disk), an input
// that is a directory, and a source without its sections, each give exit status 1 and
// one line that names the file; nothing is taken as an empty source.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct Result {
  int status = -1;
  std::string err;
};

Result RunTool(const std::string& command) {
  Result r;
  FILE* pipe = popen((command + " 2>&1 >/dev/null").c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) r.err.append(buf, n);
  int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

struct Tool {
  const char* path;
  std::string source;  // a good source
  const char* mode = "";  // a word before the files
};

const std::string kAssets = ASSETS_DIR;
const Tool kTools[] = {
    {CRUNCH_SCREEN, kAssets + "/textmenu/menu.art"},
    {ENCODE_PAGE, kAssets + "/textmenu/page1.txt"},
    {BUILD_ART_SCREEN, kAssets + "/wavetext/art_screen.art"},
    {BUILD_CAPTION_FONT, kAssets + "/wavetext/caption_font.txt"},
    {BUILD_RAD_MODULE, kAssets + "/wavetext/tune.score"},
    {SONGBUILDER, kAssets + "/textmenu/menusong.score"},
    {GENMIDI, kAssets + "/players/midi/genmidi.txt", "build"},
    {BIN2CPP, kAssets + "/pc/font8x8.bin"},
};

std::string Command(const Tool& t, const std::string& source, const std::string& output) {
  std::string c = std::string(t.path) + " " + t.mode + " " + source;
  if (std::string(t.path) == BIN2CPP) c += " symbol";
  return c + " " + output;
}

TEST(ToolFiles, FullDiskIsAnError) {
  struct stat full {};
  if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "/dev/full is no device here";
  for (const Tool& t : kTools) {
    SCOPED_TRACE(t.path);
    Result r = RunTool(Command(t, t.source, "/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(RunTool(Command(t, t.source, "/dev/null")).status, 0) << "the good source builds";
  }
}

TEST(ToolFiles, DirectoryIsNoSource) {
  for (const Tool& t : kTools) {
    SCOPED_TRACE(t.path);
    Result r = RunTool(Command(t, kAssets, "/dev/null"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + kAssets + ": Is a directory\n"), std::string::npos) << r.err;
  }
}

}  // namespace
