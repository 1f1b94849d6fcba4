#include "text/ansi_sequences.h"

#include <array>

namespace dirlume {
namespace {

constexpr std::size_t ansiColourCount = 8;

// The text-mode colour of each ANSI colour number, 0 to 7 (ANSI's black,
// red, green, yellow, blue, magenta, cyan and white).
constexpr std::array<int, ansiColourCount> textModeColours = {
    colour::black, colour::red,     colour::green, colour::brown,
    colour::blue,  colour::magenta, colour::cyan,  colour::lightGrey,
};

// The ANSI colour number of each text-mode colour 0 to 7: the table above
// read the other way.
constexpr std::array<int, ansiColourCount> ansiColours = [] {
  std::array<int, ansiColourCount> numbers{};
  for (std::size_t number = 0; number < textModeColours.size(); ++number) {
    numbers[static_cast<std::size_t>(textModeColours[number])] = static_cast<int>(number);
  }
  return numbers;
}();

int ansiColourOf(int colour) { return ansiColours[static_cast<std::size_t>(colour & (colour::brightBit - 1))]; }

// The text-mode colour of an SGR parameter among the eight from `first`
// on; empty for any other parameter.
std::optional<int> colourFrom(int value, int first) {
  if (value < first || value >= first + static_cast<int>(ansiColourCount)) return std::nullopt;
  return textModeColours[static_cast<std::size_t>(value - first)];
}

constexpr TextAttribute brightForeground = colour::brightBit;
constexpr TextAttribute brightBackground = 0x80;
// The terminal's default colours: 39 and 49 give back their foreground and
// background, and the other parameters start from them while no colour is
// chosen.
constexpr int defaultForeground = colour::lightGrey;
constexpr int defaultBackground = colour::black;
constexpr TextAttribute defaultAttribute = defaultBackground << 4 | defaultForeground;

// The parameter values above this change no colour; reading stops growing a
// value there, so that no digit string can overflow it.
constexpr int largestParameter = 999;

bool inRange(char c, int first, int last) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= first && byte <= last;
}

// The bytes of a control sequence: parameters, then intermediates, then one
// final byte.
bool isParameterByte(char c) { return inRange(c, 0x30, 0x3F); }
bool isIntermediateByte(char c) { return inRange(c, 0x20, 0x2F); }
bool isFinalByte(char c) { return inRange(c, 0x40, 0x7E); }
// The final byte of a sequence that is not a control sequence.
bool isShortFinalByte(char c) { return inRange(c, 0x30, 0x7E); }

// `a` with a new foreground, keeping its brightness unless `bright`.
TextAttribute withForeground(TextAttribute a, int colour, bool bright) {
  return static_cast<TextAttribute>((a & 0xF0) | colour | (bright ? brightForeground : (a & brightForeground)));
}

// `a` with a new background, keeping bit 7 unless `bright`.
TextAttribute withBackground(TextAttribute a, int colour, bool bright) {
  return static_cast<TextAttribute>((a & 0x0F) | (colour << 4) | (bright ? brightBackground : (a & brightBackground)));
}

// What one SGR parameter other than 0 makes of `a`; empty when it changes
// no colour.
std::optional<TextAttribute> withParameter(TextAttribute a, int value) {
  using namespace ansi;
  if (value == sgrBold) return static_cast<TextAttribute>(a | brightForeground);
  if (value == sgrNormalIntensity) return static_cast<TextAttribute>(a & ~brightForeground);
  if (value == sgrBlink || value == sgrRapidBlink) return static_cast<TextAttribute>(a | brightBackground);
  if (value == sgrNoBlink) return static_cast<TextAttribute>(a & ~brightBackground);
  if (value == sgrDefaultForeground) return withForeground(a, defaultForeground, false);
  if (value == sgrDefaultBackground) return withBackground(a, defaultBackground, false);
  if (const std::optional<int> colour = colourFrom(value, sgrForeground)) return withForeground(a, *colour, false);
  if (const std::optional<int> colour = colourFrom(value, sgrBackground)) return withBackground(a, *colour, false);
  if (const std::optional<int> colour = colourFrom(value, sgrBrightForeground)) return withForeground(a, *colour, true);
  if (const std::optional<int> colour = colourFrom(value, sgrBrightBackground)) return withBackground(a, *colour, true);
  return std::nullopt;
}

}  // namespace

int foregroundSgr(int colour) {
  const int number = ansiColourOf(colour);
  return colour >= colour::brightBit ? ansi::sgrBrightForeground + number : ansi::sgrForeground + number;
}

int backgroundSgr(int colour) { return ansi::sgrBackground + ansiColourOf(colour); }

std::size_t escapeSequenceLength(std::string_view text) {
  if (text.empty() || text[0] != ansi::escape) return 0;
  std::size_t at = 1;
  if (at < text.size() && text[at] == ansi::controlSequenceIntroducer[1]) {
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

std::optional<TextAttribute> attributeAfter(std::string_view sequence, std::optional<TextAttribute> attribute) {
  const std::size_t start = ansi::controlSequenceIntroducer.size();
  if (sequence.size() <= start || !sequence.starts_with(ansi::controlSequenceIntroducer) ||
      sequence.back() != ansi::selectGraphicRenditionEnd) {
    return attribute;
  }
  const std::string_view parameters = sequence.substr(start, sequence.size() - start - 1);
  for (char c : parameters) {
    if (c != ansi::parameterSeparator && (c < '0' || c > '9')) return attribute;
  }
  std::size_t at = 0;
  do {
    int value = 0;
    while (at < parameters.size() && parameters[at] != ansi::parameterSeparator) {
      if (value <= largestParameter) value = value * 10 + (parameters[at] - '0');
      ++at;
    }
    ++at;  // past the ";"
    if (value == ansi::sgrReset) {
      attribute.reset();
    } else if (const auto changed = withParameter(attribute.value_or(defaultAttribute), value)) {
      attribute = changed;
    }
  } while (at <= parameters.size());
  return attribute;
}

}  // namespace dirlume
