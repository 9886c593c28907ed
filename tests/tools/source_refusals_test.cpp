// What the text asset builders refuse, and how they say it: a file that is not a source
// of theirs (binary, UTF-16, empty, sections missing) and UTF-8 with more than one
// spelling of a character, each with the line; bad entries quoted short and printable.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/art_screen.h"
#include "text/cp866.h"
#include "text/excerpt.h"
#include "tools/page_encoder.h"
#include "tools/screen_cruncher.h"
#include "tools/songbuilder.h"

namespace {

using Builder = std::vector<std::uint8_t> (*)(std::string_view);

std::string Refusal(Builder build, std::string_view source) {
  try {
    build(source);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(built)";
}

const std::string kBand = "=band\n\n\n";

TEST(SourceRefusals, NotASourceIsNoBlankScreen) {
  struct Case {
    const char* what;
    Builder build;
    std::string source, message;
  } cases[] = {
      {"empty", tools::build_art_screen, "", "no =band section"},
      {"the art missing", tools::build_art_screen, "# only a band\n" + kBand, "no =art section"},
      {"binary", tools::build_art_screen, std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10) + "\n=art\n",
       "line 1: neither a comment (#) nor a section (=band, ...): '\\x7FELF\\x02\\x01\\x01\\x00\\x00\\x00'"},
      {"UTF-16", tools::build_art_screen, std::string("\xFF\xFE#\0 \0x\0\n\0", 10),
       "line 1: neither a comment (#) nor a section (=band, ...): '\\xFF\\xFE#\\x00 \\x00x\\x00'"},
      {"text before the first section", tools::build_art_screen, "# fine\n\nart here\n=band\n=art\n",
       "line 3: neither a comment (#) nor a section (=band, ...): 'art here'"},
      {"crunched screen without its art", tools::crunch_screen, "# colours only\n=colours\nF\n", "no =art section"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.build, c.source), c.message) << c.what;
  // the good form of the smallest art screen still builds
  EXPECT_EQ(tools::build_art_screen("# comment\n\n" + kBand + "=art\nx\n").size(), 2u * 80 * (2 + 71));
}

// UTF-8 has one spelling of each character: overlong forms (C1 81 for 'A'), surrogates
// and code points past U+10FFFF are broken UTF-8, not characters.
TEST(SourceRefusals, OneSpellingOfEachCharacter) {
  struct Case {
    std::string utf8;
    const char* message;  // nullptr: taken
  } cases[] = {
      {"\xC1\x81", "broken UTF-8 at byte 1"},
      {"ok\xC0\xAF", "broken UTF-8 at byte 3"},
      {"\xE0\x80\x80", "broken UTF-8 at byte 1"},
      {"\xF0\x80\x80\x80", "broken UTF-8 at byte 1"},
      {"\xED\xA0\x80", "broken UTF-8 at byte 1"},
      {"\xF5\x80\x80\x80", "broken UTF-8 at byte 1"},
      {"\xF4\x90\x80\x80", "broken UTF-8 at byte 1"},
      {"\xE2\x82\xAC", "character U+20AC is not in code page 866"},
      {"\xD0\x90", nullptr},  // А, the shortest form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(tools::excerpt(c.utf8));
    if (!c.message) {
      EXPECT_NO_THROW(tools::to_cp866(c.utf8));
      continue;
    }
    try {
      tools::to_cp866(c.utf8);
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(Refusal(tools::encode_page, "fine\n\xC1\x81\n"), "line 2: broken UTF-8 at byte 1");
  EXPECT_EQ(Refusal(tools::build_art_screen, kBand + "=art\nfine\nA\xC1\x81\n"), "line 6: broken UTF-8 at byte 2");
}

TEST(SourceRefusals, ExcerptsAreShortAndPrintable) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"Esc", "Esc"},
      {"2.5:Вниз", "2.5:Вниз"},
      {std::string(100, 'x'), std::string(40, 'x') + "..."},
      {"a\tb\x1B[2J\\", "a\\x09b\\x1B[2J\\x5C"},
      {"\xC1\x81\xFF", "\\xC1\\x81\\xFF"},
      {std::string(5'000'000, '\xFF'), "\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF..."},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::excerpt(c.text), c.shown);
  // a 5 MB line in a score comes back as a short excerpt
  std::string message = Refusal(tools::build_song, "division 96\n" + std::string(5'000'000, 'q') + "\n");
  EXPECT_EQ(message, "line 2: cannot read '" + std::string(40, 'q') + "...'");
}

}  // namespace
