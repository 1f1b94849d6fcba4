// Escape sequences: how long one is, what the colour ones do to a text-mode
// attribute, and the SGR numbers of the sixteen colours.
#include "text/ansi_sequences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace dirlume {
namespace {

TEST(EscapeSequenceLength, ControlSequencesShortOnesAndBrokenOnes) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},
      {"x\x1b[0m", 0},
      {"\x1b[0mtext", 4},
      {"\x1b[mtext", 3},
      {"\x1b[10;20Htext", 8},
      {"\x1b[?25ltext", 6},      // private parameters
      {"\x1b[0 qtext", 5},       // an intermediate
      {"\x1b" "7text", 2},       // save the cursor
      {"\x1b(Btext", 3},         // a character set
      // Broken off: the sequence ends before the byte that breaks it.
      {"\x1b[12\x01x", 4},
      {"\x1b[1\x7fx", 3},
      {"\x1b\x01x", 1},
      {"\x1b[1;3", 5},
      {"\x1b[", 2},
      {"\x1b", 1},
  };
  for (const auto& [text, length] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(escapeSequenceLength(text), length);
  }
}

TEST(AttributeAfter, EachSgrParameterChangesTheColoursInTurn) {
  struct Case {
    std::optional<TextAttribute> before;  // empty: the terminal's defaults
    std::string sequence;
    std::optional<TextAttribute> after;
  };
  const std::vector<Case> cases = {
      {{}, "\x1b[31m", 0x04},
      {{}, "\x1b[1;33;44m", 0x1E},
      {{}, "\x1b[92;104m", 0x9A},
      {0x1E, "\x1b[0031m", 0x1C},  // leading zeros; bold stays
      // 0 and empty parameters go back to the defaults.
      {0x1E, "\x1b[0m", {}},
      {0x1E, "\x1b[m", {}},
      {0x1E, "\x1b[32;m", {}},
      {0x1E, "\x1b[0;1;34m", 0x09},
      // Bold and blinking are the bright foreground and background.
      {{}, "\x1b[1m", 0x0F},
      {0x0B, "\x1b[22m", 0x03},
      {{}, "\x1b[5;42m", 0xA7},
      {{}, "\x1b[6m", 0x87},
      {0xA7, "\x1b[25m", 0x27},
      // The plain colours and the defaults keep the brightness.
      {0x9C, "\x1b[34;41m", 0xC9},
      {0x1E, "\x1b[39m", 0x1F},
      {0xCE, "\x1b[49m", 0x8E},
      // Parameters that change no colour, alone or among others.
      {{}, "\x1b[4m", {}},
      {0x1E, "\x1b[7m", 0x1E},
      {0x1E, "\x1b[4;31m", 0x1C},
      {{}, "\x1b[999999999999999999999m", {}},
      {0x1E, "\x1b[4294967327m", 0x1E},  // 2^32 + 31, too large to be any colour
      // No colour change: private parameters, intermediates, other
      // sequences and broken ones.
      {0x1E, "\x1b[?1m", 0x1E},
      {0x1E, "\x1b[1 m", 0x1E},
      {0x1E, "\x1b[2J", 0x1E},
      {0x1E, "\x1b[31", 0x1E},
      {0x1E, "\x1b" "7", 0x1E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.sequence));
    EXPECT_EQ(attributeAfter(c.sequence, c.before), c.after);
  }
}

TEST(Sgr, TheSixteenColoursInAnsiNumbers) {
  struct Case {
    int colour;
    int foreground;
    int background;
  };
  // Colours 8-15 as a background are 0-7.
  const std::vector<Case> cases = {
      {colour::black, 30, 40},     {colour::blue, 34, 44},       {colour::green, 32, 42},
      {colour::cyan, 36, 46},      {colour::red, 31, 41},        {colour::magenta, 35, 45},
      {colour::brown, 33, 43},     {colour::lightGrey, 37, 47},  {colour::darkGrey, 90, 40},
      {colour::lightBlue, 94, 44}, {colour::lightGreen, 92, 42}, {colour::lightCyan, 96, 46},
      {colour::lightRed, 91, 41},  {colour::lightMagenta, 95, 45}, {colour::yellow, 93, 43},
      {colour::white, 97, 47},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(foregroundSgr(c.colour), c.foreground) << "colour " << c.colour;
    EXPECT_EQ(backgroundSgr(c.colour), c.background) << "colour " << c.colour;
  }
}

// What the terminal is sent for an attribute reads back as that attribute.
TEST(Sgr, EveryAttributeWrittenReadsBackTheSame) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    std::string sequence = "\x1b[0;" + std::to_string(foregroundSgr(attribute & 0x0F)) + ";" +
                           std::to_string(backgroundSgr((attribute >> 4) & 0x07));
    if (attribute & 0x80) sequence += ";5";
    sequence += "m";
    EXPECT_EQ(attributeAfter(sequence, std::nullopt), std::optional<TextAttribute>(attribute)) << sequence.substr(1);
  }
}

}  // namespace
}  // namespace dirlume
