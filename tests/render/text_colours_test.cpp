// The colours of the @X codes on the modern page: the contrast measure, the
// colour each digit is drawn in on the page of each scheme, and the rules
// the page carries for them.
#include "render/modern/text_colours.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace dirlume {
namespace {

constexpr Rgb white{0xFF, 0xFF, 0xFF};
constexpr Rgb black{0x00, 0x00, 0x00};

TEST(TextColours, ContrastRatioAsTheGuidelinesMeasureIt) {
  struct Case {
    Rgb a, b;
    double ratio;
  };
  const Case cases[] = {
      {black, white, 21.0},
      {white, black, 21.0},                      // either way round
      {{0x77, 0x77, 0x77}, white, 4.478},        // the grey that just fails on white
      {{0x76, 0x76, 0x76}, white, 4.542},        // and the one that just passes
      {{0x00, 0x00, 0xAA}, white, 13.287},       // text-mode blue
      {{0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(contrastRatio(c.a, c.b), c.ratio, 0.005) << cssColour(c.a) << " on " << cssColour(c.b);
  }
}

TEST(TextColours, EveryDigitStandsOutFromThePageInBothSchemes) {
  for (const ColourScheme& scheme : {lightScheme, darkScheme}) {
    for (std::size_t digit = 0; digit < textModeColours.size(); ++digit) {
      const Rgb own = textModeColours[digit];
      const Rgb shown = colourOnPage(digit, scheme);
      SCOPED_TRACE(std::string(scheme.name) + " digit " + std::to_string(digit) + ": " + cssColour(shown));
      EXPECT_GE(contrastRatio(shown, scheme.page), minimumTextContrast);
      if (digit == pageTextDigit) {
        EXPECT_EQ(shown, scheme.text) << "@X07 is the page's own text";
      } else if (contrastRatio(own, scheme.page) >= minimumTextContrast) {
        EXPECT_EQ(shown, own) << "a colour that stands out already is kept";
      } else {
        // Moved toward the text colour, no further than it takes.
        EXPECT_LT(contrastRatio(shown, scheme.page), minimumTextContrast + 0.25);
        for (auto [from, to, got] : {std::tuple{own.red, scheme.text.red, shown.red},
                                     std::tuple{own.green, scheme.text.green, shown.green},
                                     std::tuple{own.blue, scheme.text.blue, shown.blue}}) {
          EXPECT_GE(got, std::min(from, to));
          EXPECT_LE(got, std::max(from, to));
        }
      }
    }
  }
  // The colours the schemes move: light ones on the light page, dark ones on the dark.
  EXPECT_NE(colourOnPage(0xE, lightScheme), textModeColours[0xE]);
  EXPECT_NE(colourOnPage(0x1, darkScheme), textModeColours[0x1]);
}

// The custom properties of the first rule in `style` that starts with `start`.
std::map<std::string, std::string> propertiesAfter(std::string_view style, const std::string& start) {
  const std::size_t at = style.find(start);
  std::map<std::string, std::string> properties;
  if (at == std::string_view::npos) return properties;
  const std::string rule(style.substr(at, style.find('}', at) - at));
  const std::regex property("--([A-Za-z0-9]+):(#[0-9a-f]{6})");
  for (auto match = std::sregex_iterator(rule.begin(), rule.end(), property); match != std::sregex_iterator(); ++match) {
    properties[(*match)[1]] = (*match)[2];
  }
  return properties;
}

TEST(TextColours, ThePageCarriesEachSchemesColoursAndTheBannersOwn) {
  const std::string_view style = modernColourStyle();
  struct Rule {
    std::string start;
    const ColourScheme* scheme;  // nullptr: the banner's text-mode colours
  };
  for (const Rule& rule : {Rule{"\n:root{", &lightScheme},
                           Rule{"@media screen and (prefers-color-scheme:dark){:root{", &darkScheme},
                           Rule{"pre.banner{", nullptr}}) {
    SCOPED_TRACE(rule.start);
    const auto properties = propertiesAfter(style, rule.start);
    if (rule.scheme) {
      EXPECT_EQ(properties.at("page"), cssColour(rule.scheme->page));
      EXPECT_EQ(properties.at("text"), cssColour(rule.scheme->text));
    }
    for (std::size_t digit = 0; digit < textModeColours.size(); ++digit) {
      const std::string name = std::string("x") + "0123456789ABCDEF"[digit];
      EXPECT_EQ(properties.at(name),
                cssColour(rule.scheme ? colourOnPage(digit, *rule.scheme) : textModeColours[digit]))
          << name;
    }
  }
  // A span on the page's background takes its scheme's colour, one with a
  // background of its own its text-mode colours; bg0 paints nothing.
  for (std::string_view rule : {".bg0.fg7{color:var(--x7)}", ".bg0.fgE{color:var(--xE)}", ".fgE{color:#ffff55}",
                                ".bg1{background:#0000aa}"}) {
    EXPECT_NE(style.find(rule), std::string_view::npos) << rule;
  }
  EXPECT_EQ(style.find(".bg0{"), std::string_view::npos);
}

}  // namespace
}  // namespace dirlume
