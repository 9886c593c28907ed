// Every asset tool as a user runs it: an output it cannot write (a full disk) gives exit
// status 1 and one line that names the file, and leaves what was under the name as it
// was; an input that is a directory, and a source without its sections, each give exit
// status 1 and one line that names the file; nothing is taken as an empty source.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scratch_path.h"
#include "text/cp866.h"

namespace {

struct Result {
  int status = -1;
  std::string err;
};

// `command` through the shell, its standard error caught. With `file_limit`, no file it
// writes grows past that many bytes, as on a disk that fills: the write fails (EFBIG)
// instead of the signal ending the tool.
Result RunTool(const std::string& command, rlim_t file_limit = RLIM_INFINITY) {
  int err[2];
  if (pipe(err) != 0) return {};
  const char* shell_command = command.c_str();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (file_limit != RLIM_INFINITY) {
      rlimit limit{file_limit, file_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      signal(SIGXFSZ, SIG_IGN);
    }
    execl("/bin/sh", "sh", "-c", shell_command, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  Result r;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) r.err.append(buf, std::size_t(n));
  close(err[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct Tool {
  const char* path;
  std::string source;       // a good source
  const char* before = "";  // words before the files
  const char* after = "";   // words between the source and the output
  bool reads_whole = true;  // reads its source as a whole file (tools/asset_file.h)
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
    {GENMIDI, "/usr/share/games/doom/freedoom2.wad", "extract"},
    {BIN2CPP, kAssets + "/pc/font8x8.bin", "", "symbol"},
    {FONTCONV, "/usr/share/consolefonts/FullCyrSlav-VGA8.psf.gz", "", "", false},
    {MAKE_ICON, SCREENSHOT, "", "0,0,320,200 256", false},
};

std::string Command(const Tool& t, const std::string& source, const std::string& output) {
  return std::string(t.path) + " " + t.before + " " + source + " " + t.after + " " + output;
}

TEST(ToolFiles, FullDiskIsAnError) {
  struct stat full {};
  if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "/dev/full is no device here";
  for (const Tool& t : kTools) {
    SCOPED_TRACE(Command(t, t.source, "/dev/full"));
    Result r = RunTool(Command(t, t.source, "/dev/full"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write /dev/full: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(RunTool(Command(t, t.source, "/dev/null")).status, 0) << "the good source builds";
  }
}

// A disk that fills during the write: the file under the name stays the one before
// (or there is none, as before), and nothing written half lies beside it.
TEST(ToolFiles, FullDiskLeavesTheFileBefore) {
  constexpr rlim_t kRoom = 100;
  const mode_t umask_now = umask(022);
  umask(umask_now);
  for (const Tool& t : kTools) {
    const std::string dir = ScratchPath("tool_out");
    std::filesystem::create_directory(dir);
    const std::string out = dir + "/built";
    SCOPED_TRACE(Command(t, t.source, out));

    ASSERT_EQ(RunTool(Command(t, t.source, out)).status, 0) << "with room, the good source builds";
    ASSERT_GT(Read(out).size(), kRoom) << "the build does not fit the room left";
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~umask_now) << "a file as any other the user makes";

    Write(out, "an older build\n");
    Result r = RunTool(Command(t, t.source, out), kRoom);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.ends_with("cannot write " + out + ": File too large\n") &&
                std::count(r.err.begin(), r.err.end(), '\n') == 1)
        << r.err;
    EXPECT_EQ(Read(out), "an older build\n");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"built"});

    std::filesystem::remove(out);
    EXPECT_EQ(RunTool(Command(t, t.source, out), kRoom).status, 1);
    EXPECT_EQ(Entries(dir), std::vector<std::string>{}) << "no file, as before";
    std::filesystem::remove_all(dir);
  }
}

TEST(ToolFiles, DirectoryIsNoSource) {
  for (const Tool& t : kTools) {
    if (!t.reads_whole) continue;
    SCOPED_TRACE(t.path);
    Result r = RunTool(Command(t, kAssets, "/dev/null"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read " + kAssets + ": Is a directory\n"), std::string::npos) << r.err;
  }
}

// A PSF1 font of 256 glyphs, `rows` bytes each, glyph n standing for code page byte n.
std::string PsfFont(int rows) {
  std::string font = {0x36, 0x04, 0x02, char(rows)};
  font.append(std::size_t(256 * rows), '\x55');
  for (int n = 0; n < 256; ++n) {
    char32_t u = tools::cp866_char(std::uint8_t(n));
    font += {char(u & 0xFF), char(u >> 8), '\xFF', '\xFF'};
  }
  return font;
}

// Sources with nothing in them, and sizes out of range: an empty page is a page of no
// bytes; a font whose glyphs have no rows and an icon of no size or of one no desktop
// asks for are one line each, and nothing is written.
TEST(ToolFiles, EmptyAndOutOfRange) {
  constexpr long kNoFile = -1, kSomeBytes = -2;
  const std::string empty_page = ScratchPath("empty.txt"), flat_font = ScratchPath("flat.psf"),
                    font = ScratchPath("font.psf"), out = ScratchPath("tool_built");
  Write(empty_page, "");
  Write(flat_font, PsfFont(0));
  Write(font, PsfFont(8));
  struct Case {
    std::string command;
    int status;
    std::string err;
    long out_size;  // bytes, or kNoFile, or kSomeBytes
  } cases[] = {
      {std::string(ENCODE_PAGE) + " " + empty_page, 0, "", 0},
      {std::string(FONTCONV) + " " + font, 0, "", 256 * 8},
      {std::string(FONTCONV) + " " + flat_font, 1,
       "fontconv: " + flat_font + " has glyphs of no rows: there is no font to build\n", kNoFile},
      {std::string(MAKE_ICON) + " " + SCREENSHOT + " 0,0,320,200 1024", 0, "", kSomeBytes},
      {std::string(MAKE_ICON) + " " + SCREENSHOT + " 0,0,320,200 1025", 2,
       "make_icon: SIZE 1025 is out of range: 1 to 1024 pixels\n", kNoFile},
      {std::string(MAKE_ICON) + " " + SCREENSHOT + " 0,0,320,200 100000", 2,
       "make_icon: SIZE 100000 is out of range: 1 to 1024 pixels\n", kNoFile},
      {std::string(MAKE_ICON) + " " + SCREENSHOT + " 0,0,320,200 4294967396", 2,
       "make_icon: SIZE 4294967396 is out of range: 1 to 1024 pixels\n", kNoFile},
      {std::string(MAKE_ICON) + " " + SCREENSHOT + " 0,0,320,200 0", 2,
       "make_icon: SIZE 0 is out of range: 1 to 1024 pixels\n", kNoFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::filesystem::remove(out);
    Result r = RunTool(c.command + " " + out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    const bool made = std::filesystem::exists(out);
    const long size = made ? long(std::filesystem::file_size(out)) : kNoFile;
    if (c.out_size == kSomeBytes)
      EXPECT_GT(size, 0);
    else
      EXPECT_EQ(size, c.out_size);
  }
  for (const std::string& f : {empty_page, flat_font, font, out}) std::filesystem::remove(f);
}

}  // namespace
