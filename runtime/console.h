// The text console: text output straight into the colour text page at 0xB800 at the
// BIOS cursor, key input through the BIOS, and the Ctrl-Break check of both.
#pragma once
#include <cstddef>
#include <cstdint>

// The attribute of everything the console writes or clears.
extern std::uint8_t TextAttr;

// Starts the runtime: text mode, the start-up attribute, the Ctrl-Break and Ctrl-C
// handlers, the Delay calibration, a fresh RandSeed and no exit procedures yet.
void ConsoleStart();

// Foreground colour c (0-15); clears the blink bit, keeps the background.
void TextColor(std::uint8_t c);
// Blanks the whole screen in TextAttr; cursor to column 1, row 1.
void ClrScr();
// Column 1-80, row 1-25.
void GotoXY(int col, int row);

void Write(const char* text);
void WriteBytes(const std::uint8_t* bytes, std::size_t n);
void WriteLn(const char* text);
void WriteNumber(long n);
// A line of the program's standard output, through DOS: to whoever listens to it, and
// onto the screen at the cursor (the cells keep their attribute).
void WriteLnOutput(const char* text);

// The next key: its character code, or 0 and then its scan code for keys without one.
std::uint8_t ReadKey();
// 'a'-'z' to 'A'-'Z'; every other code as it is.
std::uint8_t UpCase(std::uint8_t c);
