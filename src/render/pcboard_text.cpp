/*
 * Turns listing text with PCBoard codes into HTML spans or plain UTF-8. Both ways go through the
 * bytes from left to right, copy runs of ordinary bytes in one go and look closely only at a byte
 * that may start a code or needs decoding. For the page, a code only sets the current colour; the
 * span changes when the next character is written, so codes that follow each other directly leave
 * no empty spans. The colour carries over from one call to the next until endCell.
 */
#include "render/pcboard_text.h"

#include <array>
#include <mutex>

#include "listing/display_macros.h"
#include "render/html_text.h"
#include "text/ansi_sequences.h"

namespace dirlume {
namespace {

// @X00 saves the colour and @XFF brings the saved one back; no other code
// means black on black or bright white on bright white.
constexpr PcboardText::Attribute saveColourCode = 0x00;
constexpr PcboardText::Attribute restoreColourCode = 0xFF;

// Indexed by half an attribute when a span is opened, so the class names end in a digit or an
// upper-case letter.
constexpr std::string_view hexDigits = "0123456789ABCDEF";

// Takes both cases; -1 marks anything else, and has to be ruled out before the value is used in
// arithmetic.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The bytes that appendPlainText copies as they are: printable ASCII but
// "@", which may start a code.
constexpr std::array<bool, 256> plainBytes = [] {
  // Entries start as false, so control bytes, 127 and the bytes from 128 up are left to the
  // charset's decoder.
  std::array<bool, 256> table{};
  for (std::size_t byte = ' '; byte < 127; ++byte) table[byte] = byte != '@';
  return table;
}();

// char may be signed: without the cast a byte such as 0xE9 could become a negative index.
bool isPlainByte(char byte) { return plainBytes[static_cast<unsigned char>(byte)]; }

}  // namespace

PcboardText::PcboardText(OutputWriter& page, Charset charset)
    : page_(page), decoder_(charsetDecoder(charset)), glyphs_(glyphsOf(charset)) {}

// A charset's tables are made on first use, once even when several threads ask together, and then
// stay in place, so the reference kept in glyphs_ remains valid. The charset's value is the index
// and must be below charsetNames.size().
const PcboardText::Glyphs& PcboardText::glyphsOf(Charset charset) {
  static std::array<std::once_flag, charsetNames.size()> made;
  static std::array<std::optional<Glyphs>, charsetNames.size()> tables;
  const auto at = static_cast<std::size_t>(charset);
  std::call_once(made[at], [&] {
    Glyphs& glyphs = tables[at].emplace(Glyphs{htmlGlyphs(charset), htmlGlyphs(charset)});
    // A length of 0 makes render stop and look closer at the byte. ESC gets it in the banner only;
    // in a cell it keeps the charset's own entry.
    glyphs.cell.glyphs['@'].length = 0;
    glyphs.banner.glyphs['@'].length = 0;
    glyphs.banner.glyphs[static_cast<unsigned char>(ansi::escape)].length = 0;
  });
  return *tables[at];
}

// "@X1F" gives 4, while "@X1G" and "@x1F" give 0: the digits may be of either case, the X may not.
std::size_t colourCodeLength(std::string_view text) {
  constexpr std::size_t length = 4;
  if (text.size() < length || text[0] != '@' || text[1] != 'X') return 0;
  return hexValue(text[2]) >= 0 && hexValue(text[3]) >= 0 ? length : 0;
}

// Only the space counts as a blank. Codes are stepped over whole, so " @X0F " shows nothing and
// "@X0F." does; an "@" that starts neither code nor macro is text.
bool showsText(std::string_view line, bool banner) {
  for (std::size_t at = 0; at < line.size();) {
    const std::string_view rest = line.substr(at);
    std::size_t code = 0;
    if (line[at] == '@') {
      code = colourCodeLength(rest);
      if (code == 0) code = displayMacroLength(rest);
    } else if (banner && line[at] == ansi::escape) {
      code = escapeSequenceLength(rest);
    }
    if (code == 0 && line[at] != ' ') return true;
    at += code == 0 ? 1 : code;
  }
  return false;
}

void appendPlainText(std::string& plain, std::string_view text, Charset charset, bool replace, PlainBlanks trim) {
  if (replace) plain.clear();
  // Marks where the added text begins, so that trimming the end cannot eat into text that was
  // kept: adding two blanks to "ab " leaves "ab ", as the last non-blank at 1 lies before the
  // start at 3.
  const std::size_t start = plain.size();
  // Blanks at the start are left out as they come.
  if (trim == PlainBlanks::bothEnds) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  }
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && isPlainByte(text[run])) ++run;
    plain.append(text.substr(at, run - at));
    if (run == text.size()) break;
    const std::string_view rest = text.substr(run);
    if (rest[0] == '@') {
      // The colour code is tried before the macro; an "@" that starts neither falls through and is
      // decoded as text.
      if (const std::size_t code = colourCodeLength(rest) ? colourCodeLength(rest) : displayMacroLength(rest)) {
        at = run + code;
        continue;
      }
    }
    const ListedCharacter character = charsetDecoder(charset).first(rest);
    plain.append(character.utf8);
    at = run + character.length;
  }
  const std::size_t last = plain.find_last_not_of(' ');
  plain.resize(last == std::string::npos || last < start ? start : last + 1);
}

// The result points into `text` or into `scratch`, so it lasts only as long as that one is left
// unchanged. `text` must not itself lie in `scratch`, which is emptied before `text` is read.
std::string_view plainTextOf(std::string& scratch, std::string_view text, Charset charset) {
  bool plain = text.empty() || (text.front() != ' ' && text.back() != ' ');
  for (std::size_t at = 0; plain && at < text.size(); ++at) plain = isPlainByte(text[at]);
  if (plain) return text;
  appendPlainText(scratch, text, charset, true);
  return scratch;
}

void PcboardText::render(std::string_view text, Mode mode) {
  const HtmlGlyphs& glyphs = mode.ansi ? glyphs_.banner : glyphs_.cell;
  std::size_t at = 0;
  while (at < text.size()) {
    // Length 0 means a possible code or a character that is no single glyph. If takeCode finds no
    // code, the character is written through the decoder.
    if (glyphs[static_cast<unsigned char>(text[at])].length == 0) {
      if (const std::size_t code = takeCode(text.substr(at), mode)) {
        at += code;
        continue;
      }
      if (mode.write) {
        showColour();
        at += writeListingCharacter(page_, text.substr(at), decoder_);
      } else {
        // Byte by byte: no byte of a character of several is "@" or ESC.
        ++at;
      }
      continue;
    }
    if (!mode.write) {
      ++at;
      continue;
    }
    // Glyphs up to the next byte that may start a code or a character of
    // several bytes, in the colour of the text before them.
    showColour();
    // Room is asked for anew on every turn, and a run is bounded by glyphRunLimit, so longer text
    // takes several turns.
    char* out = page_.room(OutputWriter::roomLimit);
    at = putGlyphRun(out, text, at, glyphRunLimit, glyphs);
    page_.wrote(out);
  }
}

// Expects at least one byte. Only colour_ and saved_ change here; nothing is written, which is why
// followBanner can use it too.
std::size_t PcboardText::takeCode(std::string_view text, Mode mode) {
  if (text[0] == '@') {
    if (const std::size_t length = colourCodeLength(text)) {
      takeColourCode(text.substr(0, length));
      return length;
    }
    return displayMacroLength(text);
  }
  if (mode.ansi && text[0] == ansi::escape) {
    const std::size_t length = escapeSequenceLength(text);
    colour_ = attributeAfter(text.substr(0, length), colour_);
    return length;
  }
  return 0;
}

// Needs a code that colourCodeLength has accepted. "@X1F" gives 1 * 16 + 15 = 0x1F, background 1
// and foreground F. There is one saved colour, not a stack: a second @X00 replaces the first, and
// @XFF with nothing saved goes back to the page's own colours.
void PcboardText::takeColourCode(std::string_view code) {
  const auto attribute = static_cast<Attribute>(hexValue(code[2]) * 16 + hexValue(code[3]));
  if (attribute == saveColourCode) {
    saved_ = colour_;
  } else if (attribute == restoreColourCode) {
    colour_ = saved_;
  } else {
    colour_ = attribute;
  }
}

// The old span is closed before a new one opens, so spans do not nest. An empty colour_ opens
// none, and shown_ is then empty too, which tells endCell there is nothing to close.
void PcboardText::switchSpan() {
  if (shown_) page_.writeText("</span>");
  shown_ = colour_;
  if (!colour_) return;
  // Built in a fixed array whose size must match its characters; 0x1F gives the classes bg1 and
  // fgF.
  const std::array<char, 22> start = {'<', 's', 'p', 'a', 'n', ' ', 'c', 'l', 'a', 's', 's', '=', '"', 'b', 'g',
                                      hexDigits[*colour_ >> 4], ' ', 'f', 'g', hexDigits[*colour_ & 0x0F], '"', '>'};
  page_.writeText({start.data(), start.size()});
}

}  // namespace dirlume
