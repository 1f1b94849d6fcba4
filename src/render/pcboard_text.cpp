#include "render/pcboard_text.h"

#include <array>

#include "listing/display_macros.h"
#include "render/html_text.h"
#include "text/cp437.h"

namespace dirlume {
namespace {

constexpr char escapeByte = 27;

// @X00 saves the colour and @XFF brings the saved one back; no other code
// means black on black or bright white on bright white.
constexpr PcboardText::Attribute saveColourCode = 0x00;
constexpr PcboardText::Attribute restoreColourCode = 0xFF;

// What a terminal shows before any colour is chosen: light grey on black.
constexpr PcboardText::Attribute terminalDefault = 0x07;
constexpr PcboardText::Attribute brightForeground = 0x08;
constexpr PcboardText::Attribute brightBackground = 0x80;

// ANSI numbers its colours red, green, blue as bits 0, 1, 2; the text mode
// numbers them blue, green, red.
constexpr std::array<PcboardText::Attribute, 8> ansiToTextMode = {0, 4, 2, 6, 1, 5, 3, 7};

// The parameter values above this mean nothing to the renderer; reading
// stops growing a value there, so that no digit string can overflow it.
constexpr int largestParameter = 999;

constexpr std::string_view hexDigits = "0123456789ABCDEF";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool inRange(char c, int first, int last) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= first && byte <= last;
}

// The bytes of a control sequence (ECMA-48): parameters, then intermediates,
// then one final byte.
bool isParameterByte(char c) { return inRange(c, 0x30, 0x3F); }
bool isIntermediateByte(char c) { return inRange(c, 0x20, 0x2F); }
bool isFinalByte(char c) { return inRange(c, 0x40, 0x7E); }
// The final byte of a sequence that is not a control sequence.
bool isShortFinalByte(char c) { return inRange(c, 0x30, 0x7E); }

// The bytes that are copied as they are: those that stand for themselves
// in HTML, but "@", which may start a code. A table, since every byte of a
// listing's text is looked up in it.
constexpr std::array<bool, 256> runBytes = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = isPlainHtmlByte(static_cast<unsigned char>(byte)) && byte != '@';
  }
  return table;
}();

bool isRunByte(unsigned char byte) { return runBytes[byte]; }

}  // namespace

std::size_t colourCodeLength(std::string_view text) {
  constexpr std::size_t length = 4;
  if (text.size() < length || text[0] != '@' || text[1] != 'X') return 0;
  return hexValue(text[2]) >= 0 && hexValue(text[3]) >= 0 ? length : 0;
}

std::size_t escapeSequenceLength(std::string_view text) {
  if (text.empty() || text[0] != escapeByte) return 0;
  std::size_t at = 1;
  if (at < text.size() && text[at] == '[') {
    ++at;
    while (at < text.size() && isParameterByte(text[at])) ++at;
    while (at < text.size() && isIntermediateByte(text[at])) ++at;
    if (at < text.size() && isFinalByte(text[at])) ++at;
    return at;
  }
  while (at < text.size() && isIntermediateByte(text[at])) ++at;
  if (at < text.size() && isShortFinalByte(text[at])) ++at;
  return at;
}

bool showsText(std::string_view line, bool banner) {
  for (std::size_t at = 0; at < line.size();) {
    const std::string_view rest = line.substr(at);
    std::size_t code = 0;
    if (line[at] == '@') {
      code = colourCodeLength(rest);
      if (code == 0) code = displayMacroLength(rest);
    } else if (banner && line[at] == escapeByte) {
      code = escapeSequenceLength(rest);
    }
    if (code == 0 && line[at] != ' ') return true;
    at += code == 0 ? 1 : code;
  }
  return false;
}

void appendPlainText(std::string& plain, std::string_view text, bool replace) {
  if (replace) plain.clear();
  const std::size_t start = plain.size();
  // Blanks at the start are left out as they come.
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  for (std::size_t at = 0; at < text.size();) {
    std::size_t run = at;
    while (run < text.size() && text[run] >= ' ' && text[run] < 127 && text[run] != '@') ++run;
    plain.append(text.substr(at, run - at));
    if (run == text.size()) break;
    const std::string_view rest = text.substr(run);
    if (rest[0] == '@') {
      if (const std::size_t code = colourCodeLength(rest) ? colourCodeLength(rest) : displayMacroLength(rest)) {
        at = run + code;
        continue;
      }
    }
    plain.append(cp437Utf8(static_cast<unsigned char>(rest[0])));
    at = run + 1;
  }
  const std::size_t last = plain.find_last_not_of(' ');
  plain.resize(last == std::string::npos || last < start ? start : last + 1);
}

void PcboardText::render(std::string_view text, Mode mode) {
  const std::array<HtmlGlyph, 256>& glyphs = htmlGlyphs();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = at;
    while (end < text.size() && isRunByte(static_cast<unsigned char>(text[end]))) ++end;
    if (end > at && mode.write) {
      showColour();
      page_.writeText(text.substr(at, end - at));
    }
    if (end == text.size()) break;
    if (const std::size_t code = takeCode(text.substr(end), mode)) {
      at = end + code;
      continue;
    }
    if (mode.write) {
      showColour();
      page_.writeText(glyphs[static_cast<unsigned char>(text[end])].text());
    }
    at = end + 1;
  }
}

std::size_t PcboardText::takeCode(std::string_view text, Mode mode) {
  if (text[0] == '@') {
    if (const std::size_t length = colourCodeLength(text)) {
      takeColourCode(text.substr(0, length));
      return length;
    }
    return displayMacroLength(text);
  }
  if (mode.ansi && text[0] == escapeByte) {
    const std::size_t length = escapeSequenceLength(text);
    const std::string_view sequence = text.substr(0, length);
    if (sequence.size() >= 3 && sequence[1] == '[' && sequence.back() == 'm') takeSelectGraphicRendition(sequence);
    return length;
  }
  return 0;
}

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

// ESC [ p ; p ... m: each parameter changes the colour in turn; an empty one
// is 0. Sequences with private parameters (such as "?") or intermediates
// are no colour change and are only left out.
void PcboardText::takeSelectGraphicRendition(std::string_view sequence) {
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  for (char c : parameters) {
    if (c != ';' && (c < '0' || c > '9')) return;
  }
  std::optional<Attribute> colour = colour_;
  std::size_t at = 0;
  do {
    int value = 0;
    while (at < parameters.size() && parameters[at] != ';') {
      if (value <= largestParameter) value = value * 10 + (parameters[at] - '0');
      ++at;
    }
    ++at;  // past the ";"
    Attribute a = colour.value_or(terminalDefault);
    const auto background = [&](int index, bool bright) {
      a = static_cast<Attribute>((a & 0x0F) | (ansiToTextMode[static_cast<std::size_t>(index)] << 4) |
                                 (bright ? brightBackground : (a & brightBackground)));
    };
    const auto foreground = [&](int index, bool bright) {
      a = static_cast<Attribute>((a & 0xF0) | ansiToTextMode[static_cast<std::size_t>(index)] |
                                 (bright ? brightForeground : (a & brightForeground)));
    };
    if (value == 0) {
      colour.reset();
      continue;
    }
    if (value == 1) {
      a |= brightForeground;  // bold: the bright foreground of the text mode
    } else if (value == 22) {
      a &= static_cast<Attribute>(~brightForeground);
    } else if (value == 5 || value == 6) {
      a |= brightBackground;  // blink: a bright background, as the text mode shows it with blinking off
    } else if (value == 25) {
      a &= static_cast<Attribute>(~brightBackground);
    } else if (value >= 30 && value <= 37) {
      foreground(value - 30, false);
    } else if (value == 39) {
      foreground(terminalDefault & 0x07, false);
    } else if (value >= 40 && value <= 47) {
      background(value - 40, false);
    } else if (value == 49) {
      background(0, false);
    } else if (value >= 90 && value <= 97) {
      foreground(value - 90, true);
    } else if (value >= 100 && value <= 107) {
      background(value - 100, true);
    } else {
      continue;  // underline, reverse and the like: not shown
    }
    colour = a;
  } while (at <= parameters.size());
  colour_ = colour;
}

void PcboardText::switchSpan() {
  if (shown_) page_.writeText("</span>");
  shown_ = colour_;
  if (!colour_) return;
  const std::array<char, 22> start = {'<', 's', 'p', 'a', 'n', ' ', 'c', 'l', 'a', 's', 's', '=', '"', 'b', 'g',
                                      hexDigits[*colour_ >> 4], ' ', 'f', 'g', hexDigits[*colour_ & 0x0F], '"', '>'};
  page_.writeText({start.data(), start.size()});
}

void PcboardText::endCell() {
  if (shown_) page_.writeText("</span>");
  shown_.reset();
  colour_.reset();
  saved_.reset();
}

}  // namespace dirlume
