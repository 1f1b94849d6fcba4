#include "text/charsets.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

struct Case {
  Charset charset;
  std::string bytes;
  std::string utf8;
  std::size_t length;
};

TEST(CharsetDecoder, TheFirstCharacterOfATextInEachCharset) {
  const Case cases[] = {
      {Charset::cp437, "\x82", "\u00E9", 1},     // é
      {Charset::cp437, "\x01", "\u263A", 1},     // the smiley
      {Charset::cp866, "\x8F", "\u041F", 1},     // П
      {Charset::cp866, "\xE0", "\u0440", 1},     // р
      {Charset::cp866, "\x01", "\u263A", 1},     // the DOS pages keep the pictures
      {Charset::cp866, "\x7F", "\u2302", 1},     // the house
      {Charset::cp866, std::string(1, '\0'), " ", 1},
      {Charset::cp850, "\x9B", "\u00F8", 1},     // ø
      {Charset::cp850, "\xD5", "\u0131", 1},     // dotless i
      {Charset::cp852, "\xA5", "\u0105", 1},     // ą
      {Charset::cp852, "\x1B", "\u2190", 1},     // ESC as its arrow
      {Charset::cp1252, "\x80", "\u20AC", 1},    // €
      {Charset::cp1252, "\x81", "\uFFFD", 1},    // undefined in cp1252
      {Charset::cp1252, "\x09", "\u25CB", 1},    // a tab as its picture
      {Charset::iso8859_1, "\xE9", "\u00E9", 1}, // é
      {Charset::iso8859_1, "\x85", "\uFFFD", 1}, // a C1 control
      {Charset::iso8859_1, "\xA0", "\u00A0", 1},
      {Charset::utf8, "\xD0\x9F\xD1\x80", "\u041F", 2},  // П, then р
      {Charset::utf8, "\xF0\x9F\x98\x80", "\U0001F600", 4},
      {Charset::utf8, "\xD0", "\u2568", 1},      // cut short: code page 437
      {Charset::utf8, "\xC0\xAF", "\u2514", 1},  // overlong: code page 437
      {Charset::utf8, "\x82z", "\u00E9", 1},     // a lone continuation byte
      {Charset::utf8, "\x01", "\u263A", 1},
      {Charset::utf8, "\xC2\x85", "\uFFFD", 2},      // a C1 control
      {Charset::utf8, "\xEF\xBF\xBE", "\uFFFD", 3},  // U+FFFE
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.charset)) + " " + testing::PrintToString(c.bytes));
    const ListedCharacter read = charsetDecoder(c.charset).first(c.bytes);
    EXPECT_EQ(read.utf8, c.utf8);
    EXPECT_EQ(read.length, c.length);
  }
}

// Whatever a listing holds, every byte read alone is one character a page
// may hold: no control byte, nothing but valid UTF-8.
TEST(CharsetDecoder, EveryByteAloneIsOneCharacterAPageMayHold) {
  for (const CharsetName& row : charsetNames) {
    const CharsetDecoder& decoder = charsetDecoder(row.charset);
    for (int code = 0; code < 256; ++code) {
      SCOPED_TRACE(std::string(row.name) + " byte " + std::to_string(code));
      const std::string byte(1, static_cast<char>(code));
      const std::string_view utf8 = decoder.first(byte).utf8;
      ASSERT_FALSE(utf8.empty());
      EXPECT_EQ(validUtf8Length(utf8), utf8.size());
      for (unsigned char c : utf8) EXPECT_GE(c, 0x20);
      EXPECT_NE(utf8, "\x7F");
      if (code >= 0x20 && code < 0x7F) {
        EXPECT_EQ(utf8, byte) << "ASCII reads as itself";
      }
    }
  }
}

TEST(CharsetDecoder, CodePage437AndTheBytesOfNoSequenceInUtf8AreTheFormsTable) {
  for (Charset charset : {Charset::cp437, Charset::utf8}) {
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<std::uint8_t>(code);
      // A lead byte followed by a blank begins no sequence.
      const std::string text{static_cast<char>(code), ' '};
      EXPECT_EQ(charsetDecoder(charset).first(text).utf8, cp437Utf8(byte)) << nameOf(charset) << " byte " << code;
    }
  }
}

// Written and read back, every character a byte reads as is that character
// again (the byte itself, or the lower of two that read alike: code page
// 437's picture bytes and cp850's pilcrow, say); what the charset lacks is
// "?".
TEST(CharsetEncoder, WhatEachByteReadsAsIsWrittenAsTheSameCharacter) {
  for (const CharsetName& row : charsetNames) {
    if (row.charset == Charset::utf8) continue;
    const CharsetDecoder& decoder = charsetDecoder(row.charset);
    const CharsetEncoder& encoder = charsetEncoder(row.charset);
    for (int code = 1; code < 256; ++code) {
      SCOPED_TRACE(std::string(row.name) + " byte " + std::to_string(code));
      const std::string byte(1, static_cast<char>(code));
      const std::string_view utf8 = decoder.first(byte).utf8;
      if (utf8 == "\xEF\xBF\xBD") continue;  // a byte the charset leaves undefined
      const std::string written = encoder.encode(utf8);
      ASSERT_EQ(written.size(), 1u);
      EXPECT_EQ(decoder.first(written).utf8, utf8);
      EXPECT_LE(static_cast<unsigned char>(written[0]), static_cast<unsigned char>(code));
    }
  }
  const struct {
    Charset charset;
    std::string utf8, bytes;
  } cases[] = {
      {Charset::cp866, "\u0416\u0443\u043a \u00e9", "\x86\xE3\xAA ?"},
      {Charset::cp437, "caf\u00e9 \u2592 \u4e2d", "caf\x82 \xB1 ?"},
      {Charset::cp1252, "\u20ac5 \u0416", "\x80" "5 ?"},
      {Charset::utf8, "\u4e2d \xFF", "\u4e2d ?"},
      {Charset::cp437, " ", " "},
  };
  for (const auto& c : cases) EXPECT_EQ(charsetEncoder(c.charset).encode(c.utf8), c.bytes) << nameOf(c.charset);
}

TEST(Charsets, EveryNameNamesItsCharsetAndNoOtherNameDoes) {
  for (const CharsetName& row : charsetNames) {
    EXPECT_EQ(charsetNamed(row.name), row.charset) << row.name;
    EXPECT_EQ(nameOf(row.charset), row.name);
  }
  for (std::string_view name : {"", "CP866", "cp 866", "utf8", "latin1", "cp8666"}) {
    EXPECT_EQ(charsetNamed(name), std::nullopt) << name;
  }
  EXPECT_EQ(charsetChoices(), R"("cp437", "cp850", "cp852", "cp866", "cp1252", "iso-8859-1", "utf-8")");
}

}  // namespace
}  // namespace dirlume
