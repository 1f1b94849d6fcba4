#include "render/modern/text_colours.h"

#include <algorithm>
#include <cmath>

namespace dirlume {
namespace {

constexpr std::string_view hexDigits = "0123456789abcdef";
constexpr std::string_view classDigits = "0123456789ABCDEF";

// The steps by which a colour is moved toward the text colour: one for
// each level a channel can take.
constexpr int mixSteps = 255;

constexpr std::size_t channelLevels = 256;

// The guidelines' linear value of each level of an sRGB channel, made once:
// the colours on the page try up to mixSteps mixes of each digit, a power
// for every channel of each.
const std::array<double, channelLevels>& linearChannels() {
  static const std::array<double, channelLevels> values = [] {
    std::array<double, channelLevels> table{};
    for (std::size_t channel = 0; channel < channelLevels; ++channel) {
      const double value = static_cast<double>(channel) / 255.0;
      table[channel] = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    }
    return table;
  }();
  return values;
}

double linearChannel(std::uint8_t channel) { return linearChannels()[channel]; }

double relativeLuminance(Rgb colour) {
  return 0.2126 * linearChannel(colour.red) + 0.7152 * linearChannel(colour.green) +
         0.0722 * linearChannel(colour.blue);
}

std::uint8_t mixChannel(std::uint8_t from, std::uint8_t to, int step) {
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * static_cast<double>(step) / mixSteps));
}

Rgb mix(Rgb from, Rgb to, int step) {
  return {mixChannel(from.red, to.red, step), mixChannel(from.green, to.green, step),
          mixChannel(from.blue, to.blue, step)};
}

// A digit as the class names spell it: bg1, fgF.
char digitName(std::size_t digit) { return classDigits[digit]; }

// --page, --text and --x0 to --xF for one scheme.
std::string schemeProperties(const ColourScheme& scheme) {
  std::string rules = ":root{--page:" + cssColour(scheme.page);
  rules.append(";--text:").append(cssColour(scheme.text));
  for (std::size_t digit = 0; digit < textModeColours.size(); ++digit) {
    rules.append(";--x").append(1, digitName(digit)).append(":").append(cssColour(colourOnPage(digit, scheme)));
  }
  rules.append("}");
  return rules;
}

std::string makeColourStyle() {
  std::string style = "\n";
  style.append(schemeProperties(lightScheme)).append("\n");
  style.append("@media screen and (prefers-color-scheme:dark){").append(schemeProperties(darkScheme)).append("}\n");
  // The banner is a text-mode screen: there the digits keep their own colours.
  style.append("pre.banner{");
  for (std::size_t digit = 0; digit < textModeColours.size(); ++digit) {
    if (digit > 0) style.append(";");
    style.append("--x").append(1, digitName(digit)).append(":").append(cssColour(textModeColours[digit]));
  }
  style.append("}\n");
  // A span with a background of its own keeps the listing's colours; one on
  // the page's background is drawn in the scheme's colour for its digit.
  for (std::size_t digit = 0; digit < textModeColours.size(); ++digit) {
    style.append(".fg").append(1, digitName(digit)).append("{color:").append(cssColour(textModeColours[digit])).append("}");
  }
  style.append("\n");
  for (std::size_t digit = 1; digit < textModeColours.size(); ++digit) {
    style.append(".bg").append(1, digitName(digit)).append("{background:").append(cssColour(textModeColours[digit])).append("}");
  }
  style.append("\n");
  for (std::size_t digit = 0; digit < textModeColours.size(); ++digit) {
    const char name = digitName(digit);
    style.append(".bg0.fg").append(1, name).append("{color:var(--x").append(1, name).append(")}");
  }
  style.append("\n");
  return style;
}

}  // namespace

double contrastRatio(Rgb a, Rgb b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

Rgb colourOnPage(std::size_t digit, const ColourScheme& scheme) {
  if (digit == pageTextDigit) return scheme.text;
  const Rgb own = textModeColours[digit];
  for (int step = 0; step < mixSteps; ++step) {
    const Rgb moved = mix(own, scheme.text, step);
    if (contrastRatio(moved, scheme.page) >= minimumTextContrast) return moved;
  }
  return scheme.text;
}

std::string cssColour(Rgb colour) {
  std::string text = "#";
  for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
    text.push_back(hexDigits[channel >> 4]);
    text.push_back(hexDigits[channel & 0x0F]);
  }
  return text;
}

std::string_view modernColourStyle() {
  static const std::string style = makeColourStyle();
  return style;
}

}  // namespace dirlume
