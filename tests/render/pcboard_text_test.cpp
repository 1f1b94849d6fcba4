// Listing text in a page: its charset (code page 437 unless told) as UTF-8,
// escaping, @X colour codes, ANSI colour sequences in the banner, and the
// display macros left out.
#include "render/pcboard_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/html_text.h"
#include "text/cp437.h"
#include "support/written_page.h"

namespace dirlume {
namespace {

// The cell's text as written, the cell ended.
std::string cellOf(std::string_view text, bool banner = false, Charset charset = Charset::cp437) {
  return writtenPage([&](OutputWriter& page) {
    PcboardText cell(page, charset);
    if (banner) {
      cell.writeBanner(text);
    } else {
      cell.write(text);
    }
    cell.endCell();
  });
}

struct Case {
  std::string text;
  std::string html;
};

TEST(PcboardText, ColourCodesBecomeSpansClosedAtTheEndOfTheCell) {
  const std::vector<Case> cases = {
      {"plain text", "plain text"},
      {"@X1FWhite on blue", "<span class=\"bg1 fgF\">White on blue</span>"},
      {"@x1Fnot a code", "@x1Fnot a code"},
      {"a @X0Eyellow@X07 grey", "a <span class=\"bg0 fgE\">yellow</span><span class=\"bg0 fg7\"> grey</span>"},
      {"@XcaBright background", "<span class=\"bgC fgA\">Bright background</span>"},
      // Codes with nothing shown after them open no span.
      {"@X1F@X2E", ""},
      {"text@X4F", "text"},
      // Broken codes are text.
      {"@X1", "@X1"},
      {"@XG0 and @X", "@XG0 and @X"},
      {"@@X1Fa", "@<span class=\"bg1 fgF\">a</span>"},
      // @X00 saves the colour, @XFF brings it back.
      {"@X1Fa@X00@X4Eb@XFFc", "<span class=\"bg1 fgF\">a</span><span class=\"bg4 fgE\">b</span>"
                              "<span class=\"bg1 fgF\">c</span>"},
      {"a@X00@X2Ab@XFFc", "a<span class=\"bg2 fgA\">b</span>c"},
      {"@XFFnothing saved", "nothing saved"},
      // Escape sequences are shown as their glyphs outside the banner.
      {"\x1b[1;33mx", "\xe2\x86\x90[1;33mx"},
  };
  for (const Case& c : cases) EXPECT_EQ(cellOf(c.text), c.html) << c.text;
}

TEST(PcboardText, DisplayMacrosAreLeftOut) {
  const std::vector<Case> cases = {
      {"@CLS@Hello@PAUSE@", "Hello"},
      {"@MORE@@WAIT@@BEEP@@QON@@QOFF@@AUTOMORE@@HANGUP@x", "x"},
      {"Hi @USER@, or @FIRST@ or @FIRSTU@!", "Hi , or  or !"},
      {"@DELAY:10@@POS:40@x", "x"},
      {"@USER:20@|", "|"},
      // Not macros: unknown names, lower case, a missing number or "@".
      {"@NOSUCH@", "@NOSUCH@"},
      {"@cls@", "@cls@"},
      {"@DELAY@", "@DELAY@"},
      {"@DELAY:@", "@DELAY:@"},
      {"@CLS", "@CLS"},
      {"mail sysop@example.org", "mail sysop@example.org"},
  };
  for (const Case& c : cases) EXPECT_EQ(cellOf(c.text), c.html) << c.text;
}

TEST(PcboardText, AnsiColoursInTheBannerBecomeTheSameSpansAndOtherSequencesGo) {
  const std::vector<Case> cases = {
      {"\x1b[1;33;44mYellow on blue\x1b[0m plain", "<span class=\"bg1 fgE\">Yellow on blue</span> plain"},
      {"\x1b[31mred\x1b[mplain", "<span class=\"bg0 fg4\">red</span>plain"},
      {"\x1b[36m\x1b[1mc\x1b[22md", "<span class=\"bg0 fgB\">c</span><span class=\"bg0 fg3\">d</span>"},
      {"@X1Fat\x1b[0m", "<span class=\"bg1 fgF\">at</span>"},
      // Blinking shows as the bright background.
      {"\x1b[5;42mblink", "<span class=\"bgA fg7\">blink</span>"},
      // Other sequences and private parameters are left out; a broken one
      // up to the byte that breaks it.
      {"\x1b[2J\x1b[10;20Hhome", "home"},
      {"\x1b[?25lhidden cursor", "hidden cursor"},
      {"\x1b" "7saved\x1b" "8", "saved"},
      {"broken \x1b[12\x01x", "broken \xe2\x98\xbax"},
      {"at the end \x1b", "at the end "},
  };
  for (const Case& c : cases) EXPECT_EQ(cellOf(c.text, true), c.html) << c.text;
}

TEST(PcboardText, EveryByteFrom1To255IsItsGlyphWithMarkupEscaped) {
  std::string all;
  for (int code = 1; code < 256; ++code) {
    if (code != '@' && code != 27) all += static_cast<char>(code);
  }
  const std::string html = cellOf(all);
  std::string expected;
  for (char c : all) {
    switch (c) {
      case '&': expected += "&amp;"; break;
      case '<': expected += "&lt;"; break;
      case '>': expected += "&gt;"; break;
      case '"': expected += "&quot;"; break;
      default: expected += cp437Utf8(static_cast<std::uint8_t>(c));
    }
  }
  EXPECT_EQ(html, expected);
  EXPECT_TRUE(isUtf8(html));
  EXPECT_EQ(html.find('<'), std::string::npos);
  for (unsigned char byte : html) EXPECT_GE(byte, 32) << "a control byte in the page";
  // A few glyphs by name: the smiley, the house, e acute, a box corner, the
  // no-break space.
  for (std::string_view glyph : {"\u263A", "\u2302", "\u00E9", "\u2554", "\u00A0"}) {
    EXPECT_NE(html.find(glyph), std::string::npos) << glyph;
  }
}

// Text is copied many bytes at a time up to the first byte that needs more
// than a copy, and the last bytes of a text in one go: a markup byte, a
// code, a byte beyond ASCII or a UTF-8 character at every place of texts of
// every length up to past two such blocks is written as alone.
TEST(PcboardText, EveryPlaceInALongTextIsWrittenAsAlone) {
  struct Odd {
    std::string bytes;
    std::string html;
    Charset charset = Charset::cp437;
  };
  const std::vector<Odd> odds = {
      {"&", "&amp;"},
      {"\"", "&quot;"},
      {"<", "&lt;"},
      {">", "&gt;"},
      {"@X1F", "<span class=\"bg1 fgF\">"},
      {"@", "@"},
      {"\x82", "\u00E9"},
      {"\x01", "\u263A"},
      {"\xc3\xa9", "\u00E9", Charset::utf8},
      {"\xff", "\u00FF", Charset::iso8859_1},
  };
  constexpr std::size_t longest = 40;
  for (const Odd& odd : odds) {
    for (std::size_t length = 0; length <= longest; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {
        std::string text(length, 'a');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        // A colour opens its span before the next glyph, if one follows.
        const bool colour = odd.bytes.starts_with("@X");
        std::string expected = text.substr(0, at) + (colour && at == length ? "" : odd.html) + text.substr(at);
        if (colour && at < length) expected += "</span>";
        text.insert(at, odd.bytes);
        ASSERT_EQ(cellOf(text, false, odd.charset), expected) << odd.bytes << " at " << at << " of " << length;
        if (!odd.bytes.starts_with("@")) {
          EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeListingHtml(page, text, odd.charset); }), expected)
              << odd.bytes << " at " << at << " of " << length;
        }
      }
    }
  }
}

// Each byte value inside a text read 16 bytes at a time or, shorter, in two
// overlapping words, at each place of the first 16, reads as it does alone
// (a text of one byte, which is read byte by byte).
TEST(PcboardText, EveryByteInATextReadsAsItDoesAlone) {
  for (const Charset charset : {Charset::cp437, Charset::iso8859_1}) {
    for (int value = 0; value < 256; ++value) {
      const std::string byte(1, static_cast<char>(value));
      const std::string alone = writtenPage([&](OutputWriter& page) { writeListingHtml(page, byte, charset); });
      for (const std::size_t length : {std::size_t{5}, std::size_t{11}, std::size_t{40}}) {
        for (std::size_t at = 0; at < std::min<std::size_t>(length, 16); ++at) {
          std::string text(length, 'x');
          text[at] = byte[0];
          const std::string expected = std::string(at, 'x').append(alone).append(length - at - 1, 'x');
          ASSERT_EQ(writtenPage([&](OutputWriter& page) { writeListingHtml(page, text, charset); }), expected)
              << value << " at " << at << " of " << length;
        }
      }
    }
  }
}

TEST(PcboardText, CellsAndPlainTextAreReadInTheListingsCharset) {
  struct CharsetCase {
    Charset charset;
    std::string text;
    std::string html;
    std::string plain;
  };
  const CharsetCase cases[] = {
      {Charset::cp866, "@X1E\x8f\xe0\xa8\xa2\xa5\xe2 & \x8c\xa8\xe0",
       "<span class=\"bg1 fgE\">\u041F\u0440\u0438\u0432\u0435\u0442 &amp; \u041C\u0438\u0440</span>",
       "\u041F\u0440\u0438\u0432\u0435\u0442 & \u041C\u0438\u0440"},
      {Charset::cp1252, " \x93quoted\x94 \x80 5 ", " \u201Cquoted\u201D \u20AC 5 ", "\u201Cquoted\u201D \u20AC 5"},
      {Charset::iso8859_1, "caf\xe9\x85", "caf\u00E9\uFFFD", "caf\u00E9\uFFFD"},
      // UTF-8 as it is, and a byte of no sequence as code page 437.
      {Charset::utf8, "\xd0\x9f\xd1\x80\xd0\xb8@CLS@ \xe2\x94\x80 caf\x82 <b>", "\u041F\u0440\u0438 \u2500 caf\u00E9 &lt;b&gt;",
       "\u041F\u0440\u0438 \u2500 caf\u00E9 <b>"},
      {Charset::utf8, "\x01\xd0", "\u263A\u2568", "\u263A\u2568"},
  };
  for (const CharsetCase& c : cases) {
    SCOPED_TRACE(std::string(nameOf(c.charset)) + " " + testing::PrintToString(c.text));
    EXPECT_EQ(cellOf(c.text, false, c.charset), c.html);
    std::string plain = "kept ";
    appendPlainText(plain, c.text, c.charset);
    EXPECT_EQ(plain, "kept " + c.plain);
  }
  // The banner's sequences between the characters of several bytes.
  EXPECT_EQ(cellOf("\x1b[31m\xd0\x9f\x1b[0m\xd1\x80", true, Charset::utf8),
            "<span class=\"bg0 fg4\">\u041F</span>\u0440");
}

TEST(PcboardText, ALineShowsTextOnlyWithSomethingButBlanksAndCodes) {
  struct ShowCase {
    std::string line;
    bool banner;
    bool shows;
  };
  const std::vector<ShowCase> cases = {
      {"", false, false},          {"   ", false, false},        {"@X1F  @CLS@", false, false},
      {"@X1F x", false, true},     {"\x1b[0m  ", true, false},   {"\x1b[0m  ", false, true},
      {"@NOSUCH@", false, true},   {"\xb0", false, true},
  };
  for (const ShowCase& c : cases) EXPECT_EQ(showsText(c.line, c.banner), c.shows) << c.line;
}

TEST(HtmlText, SettingsTextIsUtf8WhenItIsAndCodePage437Otherwise) {
  const std::vector<Case> cases = {
      {"Caf\xc3\xa9 <b> & \"q\"", "Caf\xc3\xa9 &lt;b&gt; &amp; &quot;q&quot;"},
      {"Caf\x82", "Caf\xc3\xa9"},                              // code page 437 e acute
      {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},            // a surrogate is no UTF-8
      {"\xc0\xaf", "\xe2\x94\x94\xc2\xbb"},                    // nor an overlong form
      {"tab\there", "tab\xe2\x97\x8bhere"},                    // a control byte as its picture
      {"\xf0\x9f\x98\x80 smile", "\xf0\x9f\x98\x80 smile"},    // four bytes stay
      // What no page may hold, should it get this far, as U+FFFD.
      {"a\xef\xbf\xbf \xef\xbf\xbe \xc2\x85 \xef\xb7\x90", "a\xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeSettingHtml(page, c.text); }), c.html) << c.text;
  }
}

}  // namespace
}  // namespace dirlume
