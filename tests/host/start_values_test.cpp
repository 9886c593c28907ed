// Nothing of a run survives it: every global of the programs, the runtime and the
// players that a run changes is given back at the start of the next (pc::StartValues),
// as DOS loads a program afresh. Their libraries' symbol tables (nm) name every global
// they define; each one's bytes are read before any run of this process and again at
// the start of a run after runs of all three programs. FORGETFUL, which leaves a
// global out, shows that one left out is found.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/core/session.h"
#include "snowfall/snowfall.h"
#include "tests/host/forgetful_intro.h"
#include "tests/host/headless_walk.h"
#include "textmenu/textmenu.h"
#include "wavetext/wavetext.h"

// Where this program's symbols lie in memory against where nm says: the load offset.
extern "C" {
int start_values_anchor = 1;
}

namespace {

struct Symbol {
  std::string name;  // mangled
  std::uintptr_t value;
  std::size_t size;
  char type;
};

// Defined symbols with a size, as `nm -S` lists them: VALUE SIZE TYPE NAME.
std::vector<Symbol> nm(const std::string& file) {
  std::vector<Symbol> out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(("nm --defined-only -S '" + file + "'").c_str(), "r"), pclose);
  if (!p) return out;
  char line[4096];
  while (std::fgets(line, sizeof line, p.get())) {
    std::istringstream in(line);
    std::string value, size, type, name;
    if (in >> value >> size >> type >> name && type.size() == 1)
      out.push_back({name, std::uintptr_t(std::stoull(value, nullptr, 16)), std::size_t(std::stoull(size, nullptr, 16)),
                     type[0]});
  }
  return out;
}

std::string demangled(const std::string& name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
  return status == 0 ? d.get() : name;
}

bool writable_data(char type) { return std::strchr("bBdD", type) != nullptr; }

struct Global {
  std::string name;
  const std::uint8_t* at;
  std::size_t size;
};

// Whether `library`, one of `libraries`, defines the global `name` (as demangled).
bool defines(const std::string& libraries, const std::string& library, const std::string& name) {
  std::stringstream list(libraries);
  for (std::string lib; std::getline(list, lib, ':');)
    if (std::filesystem::path(lib).filename() == library)
      for (const Symbol& s : nm(lib))
        if (writable_data(s.type) && demangled(s.name) == name) return true;
  return false;
}

// Every global the libraries define, where it lies in this program, but those in
// `unless` (library file name, symbol as demangled).
std::vector<Global> globals_of(const std::string& libraries,
                               const std::set<std::pair<std::string, std::string>>& unless = {}) {
  std::set<std::string> names;
  std::stringstream list(libraries);
  for (std::string lib; std::getline(list, lib, ':');)
    for (const Symbol& s : nm(lib))
      if (writable_data(s.type) && !unless.count({std::filesystem::path(lib).filename(), demangled(s.name)}))
        names.insert(s.name);
  std::vector<Symbol> here = nm(std::filesystem::read_symlink("/proc/self/exe"));
  std::intptr_t offset = 0;
  for (const Symbol& s : here)
    if (s.name == "start_values_anchor") offset = reinterpret_cast<std::intptr_t>(&start_values_anchor) - std::intptr_t(s.value);
  std::vector<Global> out;
  if (!offset) return out;
  for (const Symbol& s : here)
    if (writable_data(s.type) && names.count(s.name))
      out.push_back({s.name, reinterpret_cast<const std::uint8_t*>(std::intptr_t(s.value) + offset), s.size});
  return out;
}

std::vector<std::vector<std::uint8_t>> read(const std::vector<Global>& globals) {
  std::vector<std::vector<std::uint8_t>> bytes;
  for (const Global& g : globals) bytes.emplace_back(g.at, g.at + g.size);
  return bytes;
}

// The globals whose bytes differ from `before` at the start of a run.
std::set<std::string> not_given_back(const std::vector<Global>& globals,
                                     const std::vector<std::vector<std::uint8_t>>& before) {
  pc::Machine m;
  pc::Run next(m);
  std::set<std::string> changed;
  std::vector<std::vector<std::uint8_t>> after = read(globals);
  for (std::size_t i = 0; i < globals.size(); ++i)
    if (after[i] != before[i]) changed.insert(demangled(globals[i].name));
  return changed;
}

void RunWalk(const pc::Program& program, const char* keys, double until_s) {
  const host::Options o = HeadlessWalk(keys, until_s);
  host::Session session(o, program, 0);
  session.machine().on_stdout = [](std::string_view) {};
  session.run();
}

std::string lines(const std::set<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += "\n  " + n;
  return s;
}

// Globals that may outlive a run, and why.
const std::set<std::pair<std::string, std::string>> kOutliveARun = {
    // memos of functions of their argument alone: a run gets the same from them whatever ran
    {"libwavetext_lib.a", "(anonymous namespace)::depth_rows()::rows"},
    {"libwavetext_lib.a", "guard variable for (anonymous namespace)::depth_rows()::rows"},
    {"libwavetext_lib.a", "draw_wave_field(unsigned short)::ring"},
    {"libwavetext_lib.a", "guard variable for draw_wave_field(unsigned short)::ring"},
};

TEST(StartValues, EveryGlobalARunChangesIsGivenBack) {
  std::vector<Global> globals = globals_of(PROGRAM_LIBRARIES, kOutliveARun);
  for (const auto& [library, name] : kOutliveARun)
    EXPECT_TRUE(defines(PROGRAM_LIBRARIES, library, name)) << library << " no longer has " << name << ": take it off the list";
  ASSERT_GT(globals.size(), 50u) << "the libraries' globals were not found";
  auto before = read(globals);
  // each program through its scenes, and each once more ended early
  RunWalk(Textmenu, "2.5:Space,3.5:Down,4:Enter,5.5:Esc,6.5:Esc,9:Esc", 20);
  RunWalk(Snowfall, "2:Space,3:Esc", 10);
  RunWalk(program, "2:Esc,3:PgDn,4:Esc", 10);
  RunWalk(Textmenu, "2.5:Space,3.5:Up", 4);
  RunWalk(Snowfall, "", 1.5);
  RunWalk(program, "", 1.5);
  std::set<std::string> changed = not_given_back(globals, before);
  EXPECT_TRUE(changed.empty()) << "globals a run changed and the next did not give back "
                                  "(list them in the file's pc::StartValues):" << lines(changed);
}

TEST(StartValues, AGlobalLeftOutIsFound) {
  std::vector<Global> globals = globals_of(FORGETFUL_LIBRARY);
  auto before = read(globals);
  RunWalk(Forgetful, "", 1);
  EXPECT_EQ(forgotten_count, 1) << "FORGETFUL ran";
  EXPECT_EQ(not_given_back(globals, before), std::set<std::string>{"forgotten_count"});
}

}  // namespace
