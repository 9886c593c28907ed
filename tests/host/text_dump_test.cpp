/*
 * Checks the turning of text-page bytes into UTF-8, first byte by byte, then as whole pages, plain
 * and with terminal colours. Page tests write into a blank 80x25 page, where a cell's character
 * lies at row * 160 + col * 2 and its attribute one byte after.
 */
#include "host/core/text_dump.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::uint8_t> BlankPage() {
  std::vector<std::uint8_t> page(4000);
  for (std::size_t i = 0; i < page.size(); i += 2) page[i] = ' ', page[i + 1] = 0x07;
  return page;
}

TEST(TextDump, CodePage866) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {'A', "A"},   {0x00, " "},  {0x01, "☺"},  {0x1F, "▼"},  {0x7F, "⌂"},  {0x80, "А"},
      {0x9F, "Я"},  {0xA0, "а"},  {0xAF, "п"},  {0xB0, "░"},  {0xC4, "─"},  {0xDB, "█"},
      {0xDF, "▀"},  {0xE0, "р"},  {0xEF, "я"},  {0xF0, "Ё"},  {0xF1, "ё"},  {0xFC, "№"},
      {0xFE, "■"},  {0xFF, "\u00A0"},
  };
  for (const auto& [byte, text] : cases) EXPECT_EQ(host::cp866_to_utf8(byte), text) << int(byte);
}

TEST(TextDump, RowsEndAtTheirLastCharacter) {
  std::vector<std::uint8_t> page = BlankPage();
  const std::uint8_t hello[] = {0x8F, 0xE0, 0xA8, 0xA2, 0xA5, 0xE2};
  for (int i = 0; i < 6; ++i) page[std::size_t(i * 2)] = hello[i];
  page[2 * 80 * 2 + 79 * 2] = '!';          // the last column of row 3
  page[24 * 160 + 0] = 0;                   // a NUL is a blank
  std::string text = host::page_text(page);
  // Blank rows keep their line ends here: rows 4 to 25 give the 22 newlines.
  EXPECT_EQ(text, "Привет\n\n" + std::string(79, ' ') + "!\n" + std::string(22, '\n'));
}

TEST(TextDump, ColoursForTheTerminal) {
  std::vector<std::uint8_t> page = BlankPage();
  // VGA numbers blue 1 and red 4, ANSI the reverse, so 0x1C becomes 91;44. The next cell shares
  // the attribute and adds no escape.
  page[0] = 'R', page[1] = 0x1C;  // light red on blue
  page[2] = 'g', page[3] = 0x1C;
  page[4] = ' ', page[5] = 0xE0;  // a coloured blank counts: bright yellow background
  page[2 * 160] = 'x';             // row 3; the blank rows after it are left out
  EXPECT_EQ(host::page_ansi(page),
            "\x1b[0;91;44mRg\x1b[0;30;103m \x1b[0m\n"
            "\x1b[0m\n"
            "\x1b[0;37;40mx\x1b[0m\n");
}

}  // namespace
