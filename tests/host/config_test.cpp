// The config file: where it is looked for, what it may set, how the command line
// overrides it, and the one-line errors that name its file and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/core/config_file.h"
#include "host/core/options.h"
#include "tests/scratch_path.h"

namespace {

namespace fs = std::filesystem;
using host::Options;

TEST(ConfigFile, IsLookedForInTheXdgPlace) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"/x/conf", "/home/u", "/x/conf/dosintros/dosintros.conf"},
      {nullptr, "/home/u", "/home/u/.config/dosintros/dosintros.conf"},
      {"", "/home/u", "/home/u/.config/dosintros/dosintros.conf"},
      // a relative XDG_CONFIG_HOME is to be ignored
      {"conf", "/home/u", "/home/u/.config/dosintros/dosintros.conf"},
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    EXPECT_EQ(host::config_path(c.xdg, c.home), c.path);
  }
}

class Config : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchPath("config_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& text, const std::string& name = "dosintros.conf") {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(Config, SetsTheDefaultsAndTheCommandLineOverridesThem) {
  struct Case {
    std::string file;
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
  };
  const Case cases[] = {
      {"scale = 3\nfullscreen = yes\nsoundfont = /sf/My Font.sf2\nmidi-port = 128:0\n", {},
       [](const Options& o) {
         EXPECT_EQ(o.scale, 3);
         EXPECT_TRUE(o.fullscreen);
         EXPECT_EQ(o.soundfont, "/sf/My Font.sf2");
         EXPECT_EQ(o.midi_port, "128:0");
       }},
      // comments, blank lines, blanks and tabs, CR LF, an editor's UTF-8 mark, no final newline
      {"\xEF\xBB\xBF# my settings\r\n\r\n   \t\n\tscale\t=  2 \r\n  # fullscreen = yes\nfullscreen=on", {},
       [](const Options& o) {
         EXPECT_EQ(o.scale, 2);
         EXPECT_TRUE(o.fullscreen);
       }},
      // the last line of a key holds
      {"scale = 2\nscale = 4\nfullscreen = yes\nfullscreen = no\n", {},
       [](const Options& o) {
         EXPECT_EQ(o.scale, 4);
         EXPECT_FALSE(o.fullscreen);
       }},
      // the command line overrides the file, in both directions for a flag
      {"scale = 3\nfullscreen = true\nsoundfont = a.sf2\n", {"--scale=2", "--fullscreen=no", "--soundfont=b.sf2"},
       [](const Options& o) {
         EXPECT_EQ(o.scale, 2);
         EXPECT_FALSE(o.fullscreen);
         EXPECT_EQ(o.soundfont, "b.sf2");
       }},
      {"fullscreen = off\n", {"--fullscreen"}, [](const Options& o) { EXPECT_TRUE(o.fullscreen); }},
      {"exit = yes\n", {}, [](const Options& o) { EXPECT_TRUE(o.exit_at_end); }},
      {"exit = yes\n", {"--exit=no"}, [](const Options& o) { EXPECT_FALSE(o.exit_at_end); }},
      {"exit = 0\n", {"--exit"}, [](const Options& o) { EXPECT_TRUE(o.exit_at_end); }},
      // the file does not touch what it does not name; the DOS tail is the command line's
      {"scale = 5\n", {"--headless", "-gm"},
       [](const Options& o) {
         EXPECT_EQ(o.scale, 5);
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.soundfont, "");
         EXPECT_EQ(o.command_tail, " -gm");
       }},
      {"", {}, [](const Options& o) { EXPECT_EQ(o.scale, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Write(c.file);
    c.check(host::parse_options(c.args, path));
  }
}

TEST_F(Config, WhichFileIsRead) {
  std::string mine = Write("scale = 2\n");
  std::string other = Write("scale = 3\n", "other.conf");
  std::string broken = Write("scale = big\n", "broken.conf");
  std::string missing = (dir_ / "missing.conf").string();
  struct Case {
    std::vector<std::string> args;
    std::string default_config;
    int scale;
  };
  const Case cases[] = {
      {{}, mine, 2},
      {{"--config=" + other}, mine, 3},
      {{"--no-config"}, mine, 1},
      {{"--no-config"}, broken, 1},
      // a missing file in the usual place is no error; there simply is none
      {{}, missing, 1},
      {{}, "", 1},
      // --help and --version work whatever the file holds
      {{"--help"}, broken, 1},
      {{"--version", "--config=" + broken}, mine, 1},
      // after the options, --config is a word of the DOS command line
      {{"--", "--config=" + broken}, mine, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " " + c.default_config);
    EXPECT_EQ(host::parse_options(c.args, c.default_config).scale, c.scale);
  }
}

TEST_F(Config, BadFilesNameTheFileAndLine) {
  struct Case {
    std::string file;
    std::string message;  // after "PATH:"
  };
  const Case cases[] = {
      {"scale = 2\nsacle = 3\n", "2: unknown key 'sacle' (the file takes scale, fullscreen, exit, soundfont, midi-port)"},
      // what is no setting of a person's own is for the command line only
      {"headless = yes\n", "1: unknown key 'headless'"},
      {"keys = 1:Esc\n", "1: unknown key 'keys'"},
      {"--scale = 2\n", "1: unknown key '--scale'"},
      {"# comment\n\nscale 2\n", "3: expected key = value"},
      {"= 2\n", "1: expected key = value"},
      {"scale = 0\n", "1: scale: expected a whole number from 1 to 16, got '0'"},
      {"scale = 2 # big\n", "1: scale: expected a whole number from 1 to 16, got '2 # big'"},
      {"scale =\n", "1: scale needs a value"},
      {"soundfont =   \n", "1: soundfont needs a value"},
      {"fullscreen = maybe\n", "1: fullscreen: expected yes or no, got 'maybe'"},
      {"fullscreen =\n", "1: fullscreen: expected yes or no, got ''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Write(c.file);
    try {
      host::parse_options({"--headless"}, path);
      ADD_FAILURE() << "accepted";
    } catch (const host::OptionError& e) {
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "one line";
      EXPECT_EQ(std::string(e.what()).rfind(path + ":" + c.message, 0), 0u) << e.what();
    }
  }
}

// A message about a setting names the file and line it came from, or the option.
TEST_F(Config, SettingsSayWhereTheyCameFrom) {
  std::string path = Write("# mine\nscale = 3\nsoundfont = a.sf2\n");
  Options o = host::parse_options({"--soundfont=b.sf2"}, path);
  EXPECT_EQ(host::named(o, "scale"), path + ":2: scale");
  EXPECT_EQ(host::named(o, "soundfont"), "--soundfont");
  EXPECT_EQ(host::named(o, "midi-port"), "--midi-port");
}

TEST_F(Config, BadChoicesOfFileSayWhat) {
  std::string dir = dir_.string();
  std::string mine = Write("scale = 2\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--config=" + dir + "/missing.conf"}, dir + "/missing.conf: cannot read: No such file or directory"},
      {{"--config=" + dir}, dir + ": cannot read"},
      {{"--config=/dev/zero"}, "/dev/zero: cannot read: not a regular file"},
      {{"--config="}, "--config needs a value: FILE"},
      {{"--config"}, "--config needs a value: FILE"},
      {{"--no-config=yes"}, "--no-config takes no value"},
      {{"--config=" + mine, "--no-config"}, "--config and --no-config exclude each other"},
      {{"--fullscreen=maybe"}, "--fullscreen: expected yes or no, got 'maybe'"},
      // a flag the file cannot set takes no value, as before
      {{"--stats=yes"}, "--stats takes no value"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    try {
      host::parse_options(args, "");
      ADD_FAILURE() << "accepted";
    } catch (const host::OptionError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
    }
  }
}

TEST(ConfigHelp, SaysWhereTheFileIsLookedFor) {
  std::string help = host::usage("textmenu", {"an intro", "", ""}, "/home/u/.config/dosintros/dosintros.conf");
  EXPECT_NE(help.find("$XDG_CONFIG_HOME/dosintros/dosintros.conf"), std::string::npos) << help;
  EXPECT_NE(help.find("here: /home/u/.config/dosintros/dosintros.conf."), std::string::npos) << help;
  EXPECT_NE(host::usage("textmenu", {"an intro", "", ""}, "").find("here: none"), std::string::npos);
}

}  // namespace
