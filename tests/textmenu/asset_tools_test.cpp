/*
 * Pins the bytes that the text tools make from UTF-8 sources: single characters in CP866, a 25-row
 * picture packed into run and colour codes, and a page of plain text in rows of 80 columns. Input
 * that does not fit must throw std::runtime_error.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "text/cp866.h"
#include "tools/page_encoder.h"
#include "tools/screen_cruncher.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Cp866, MapsCyrillicAndBoxDrawing) {
  struct Case {
    const char* utf8;
    Bytes cp866;
  } cases[] = {
      {"Az ~", {'A', 'z', ' ', '~'}},
      {"АПРЯ", {0x80, 0x8F, 0x90, 0x9F}},
      {"апря", {0xA0, 0xAF, 0xE0, 0xEF}},
      {"Ёё№", {0xF0, 0xF1, 0xFC}},
      {"░│╔═╝█▀", {0xB0, 0xB3, 0xC9, 0xCD, 0xBC, 0xDB, 0xDF}},
  };
  for (const Case& c : cases) EXPECT_EQ(tools::to_cp866(c.utf8), c.cp866) << c.utf8;
  // CP866 has no code for the euro sign or the emoji; the others are broken UTF-8: a lead byte at
  // the end, one followed by a plain letter, and a continuation byte alone.
  for (const char* bad : {"€", "\xD0", "\xD0x", "\x80", "😀"}) EXPECT_THROW(tools::to_cp866(bad), std::runtime_error) << bad;
}

// A picture whose first row is `row` (colours `colours`) and whose other 24 rows are empty.
std::string Picture(const std::string& row, const std::string& colours) {
  std::string s = "# test\n=art\n" + row + "\n";
  for (int i = 1; i < 25; ++i) s += "\n";
  return s + "=colours\n" + colours + "\n";
}

// In the expected bytes 0x18 ends a row, 0x19 n stands for n + 1 blanks and 0x1A n c for n + 1
// times c. Four equal characters shrink to three bytes, while three would gain nothing and stay. A
// tab is 0x09, which would read as a colour code, so it goes out as a run of one.
TEST(CrunchScreen, ChoosesRunsAndColourCodes) {
  const Bytes kRestRows(24, 0x18);
  struct Case {
    const char* what;
    std::string row, colours;
    Bytes first_row;  // after the leading white on black
  } cases[] = {
      {"trailing blanks are left to the cleared screen", "ab   ", "", {'a', 'b', 0x18}},
      {"two blanks stay blanks", "a  b", "", {'a', ' ', ' ', 'b', 0x18}},
      {"three blanks make a run", "a   b", "", {'a', 0x19, 2, 'b', 0x18}},
      {"three equal characters stay characters", "===", "", {'=', '=', '=', 0x18}},
      {"four make a run", "====", "", {0x1A, 3, '=', 0x18}},
      {"a colour letter sets the foreground", "ab", "C.", {0x0C, 'a', 0x0F, 'b', 0x18}},
      {"blanks need no colour", "a b", "C7C", {0x0C, 'a', ' ', 'b', 0x18}},
      {"a run ends where the colour changes", "xxxxxx", "AAAABB", {0x0A, 0x1A, 3, 'x', 0x0B, 'x', 'x', 0x18}},
      {"a full row of 80", std::string(80, '-'), "", {0x1A, 79, '-', 0x18}},
      {"a code byte only in a run", "a\tb", "", {'a', 0x1A, 0, '\t', 'b', 0x18}},
  };
  for (const Case& c : cases) {
    Bytes want{0x0F, 0x10};
    want.insert(want.end(), c.first_row.begin(), c.first_row.end());
    want.insert(want.end(), kRestRows.begin(), kRestRows.end());
    EXPECT_EQ(tools::crunch_screen(Picture(c.row, c.colours)), want) << c.what;
  }
}

TEST(CrunchScreen, RejectsWhatDoesNotFitThePage) {
  EXPECT_THROW(tools::crunch_screen(Picture(std::string(81, 'x'), "")), std::runtime_error);
  EXPECT_THROW(tools::crunch_screen(Picture("x", "G")), std::runtime_error);
  EXPECT_THROW(tools::crunch_screen("=art\nonly one row\n"), std::runtime_error);
}

TEST(EncodePage, PadsRowsTo80ExceptTheLast) {
  Bytes page = tools::encode_page("Да\n\nконец\n");
  // Two letters padded to 80, an empty row as 80 blanks, then the five letters of the last row as
  // they are.
  ASSERT_EQ(page.size(), 80u + 80u + 5u);
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 3), (Bytes{0x84, 0xA0, ' '}));
  EXPECT_EQ(page[159], ' ');
  EXPECT_EQ(Bytes(page.begin() + 160, page.end()), (Bytes{0xAA, 0xAE, 0xAD, 0xA5, 0xE6}));
  EXPECT_THROW(tools::encode_page(std::string(81, 'x')), std::runtime_error);
  // A tab is refused here, though crunch_screen takes one.
  EXPECT_THROW(tools::encode_page("tab\there"), std::runtime_error);
}

}  // namespace
