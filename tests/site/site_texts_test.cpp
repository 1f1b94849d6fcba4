// What the site file lets into a page: link targets that are relative or
// of a scheme that leads somewhere, never one that runs a script, and texts
// without the characters HTML and XML forbid. Each refusal stands at the
// value's line and column.
#include "site/site_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "site/site_keys.h"

namespace dirlume {
namespace {

const std::string head = "title = \"Lantern\"\noutput = \"site\"\n";
const std::string area = "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"u.lst\"\n";

// What parseSite throws for `text`, as its what() text; empty when it
// throws nothing.
std::string errorText(const std::string& text) {
  try {
    parseSite(text, "site.toml");
  } catch (const SiteFileError& error) {
    return error.what();
  }
  return {};
}

struct Target {
  std::string value;  // as the TOML basic string writes it
  bool asPrefix;      // taken as link_prefix
  bool asBackLink;    // taken as back_link
  bool asBoardLink;   // taken as footer_link
};

TEST(SiteTexts, LinkTargetsAreRelativeOrOfASchemeThatLeadsSomewhere) {
  const std::vector<Target> targets = {
      {"", true, true, true},
      {"files/{name}/", true, true, true},
      {"../index.html", true, true, true},
      {"./a:1/", true, true, true},
      {"//cdn.example.org/files/", true, true, true},
      {"https://bbs.example.org/get?a=1&b=", true, true, true},
      {"HTTP://bbs.example.org/", true, true, true},
      {"ftp://ftp.example.org/pub/", true, true, true},
      {"dl.php?area=2&file=", true, true, true},
      {"#top", true, true, true},
      {"mailto:sysop@example.org", false, true, true},
      {"telnet://bbs.example.org/", false, false, true},
      {"SSH://bbs.example.org:2222", false, false, true},
      {"javascript:alert(document.domain)//", false, false, false},
      {"JavaScript:alert(1)", false, false, false},
      {" javascript:alert(1)", false, false, false},
      {"java\\tscript:alert(1)", false, false, false},
      {"java\\nscript:alert(1)", false, false, false},
      {"javascript&colon;alert(1)", false, false, false},
      {"&#106;avascript:alert(1)", false, false, false},
      {"data:text/html,<script>alert(1)</script>", false, false, false},
      {"vbscript:msgbox(1)", false, false, false},
      {"file:///etc/passwd", false, false, false},
      {"a:1.html", false, false, false},
      {"{name}:x/", false, false, false},
  };
  for (const Target& target : targets) {
    const std::string value = "\"" + target.value + "\"";
    for (const bool inArea : {false, true}) {
      for (const std::string key : {"link_prefix", "back_link", "footer_link"}) {
        // The board's own link in the footer is the site's alone.
        if (inArea && key == "footer_link") continue;
        const bool accepted = key == "link_prefix" ? target.asPrefix
                              : key == "back_link" ? target.asBackLink
                                                   : target.asBoardLink;
        // The key stands on line 3 at the top, on line 7 in the area.
        std::string text = head;
        if (!inArea) text += std::string(key) + " = " + value + "\n";
        text += area;
        if (inArea) text += std::string(key) + " = " + value + "\n";
        if (key != "link_prefix") text += "link_prefix = \"f/\"\n";
        const std::string error = errorText(text);
        if (accepted) {
          EXPECT_EQ(error, "") << key << " = " << value;
          continue;
        }
        const std::string schemes = key == "link_prefix" ? "an http, https or ftp address"
                                    : key == "back_link" ? "an http, https, ftp or mailto address"
                                                         : "an http, https, ftp, mailto, telnet or ssh address";
        const std::string place = "site.toml:" + std::string(inArea ? "7" : "3") + ":" +
                                  std::to_string(std::string(key).size() + 4) + ": ";
        EXPECT_EQ(error.substr(0, error.find(", not ")),
                  place + "\"" + key + "\" must be a relative address or " + schemes)
            << key << " = " << value << (inArea ? " in the area" : " at the top");
      }
    }
  }
}

TEST(SiteTexts, TheDefaultLinkBackIsTheIndexPagesAddress) {
  const Site site = parseSite("index = \"a:1#2.html\"\nlink_prefix = \"f/\"\n" + head + area, "site.toml");
  EXPECT_EQ(site.areas.at(0).backLink, "a%3A1%232.html");
}

// A value of the key that its own checks let through, with `character`
// (TOML's escape of it) in it.
std::string valueWith(const SiteKey& key, const std::string& character) {
  switch (key.value) {
    case KeyValue::url: return "\"https://bbs.example.org/" + character + "/\"";
    case KeyValue::fileName:
    case KeyValue::optionalFile: return "\"a" + character + ".html\"";
    default: return "\"a" + character + "b\"";
  }
}

// Whether the key's value is text of the sysop's own choosing, not a name
// from a list of names, a number or a table.
bool takesFreeText(KeyValue value) {
  switch (value) {
    case KeyValue::text:
    case KeyValue::path:
    case KeyValue::fileName:
    case KeyValue::optionalFile:
    case KeyValue::url:
    case KeyValue::filePrefix:
    case KeyValue::backLink: return true;
    default: return false;
  }
}

using Lines = std::vector<std::pair<std::string, std::string>>;

// The lines of a table, `key` set to `value`: in place of its line where
// the table has one, else after the others.
std::string tableWith(Lines lines, const std::string& key, const std::string& value) {
  auto own = std::find_if(lines.begin(), lines.end(), [&](const auto& line) { return line.first == key; });
  if (own == lines.end()) {
    lines.emplace_back(key, value);
  } else {
    own->second = value;
  }
  std::string text;
  for (const auto& [name, text_value] : lines) text += name + " = " + text_value + "\n";
  return text;
}

TEST(SiteTexts, EveryTextKeyRefusesWhatNoPageMayHoldWhereItStands) {
  const std::vector<std::string> forbidden = {"\\uFFFF", "\\uFFFE", "\\u0085", "\\u0000", "\\u0001", "\\u007F",
                                              "\\uFDD0", "\\U0010FFFF"};
  const Lines top = {{"title", "\"Lantern\""}, {"output", "\"site\""}, {"link_prefix", "\"f/\""}};
  const Lines areaLines = {{"name", "\"utils\""}, {"title", "\"Utilities\""}, {"listing", "\"u.lst\""}};
  int keysTried = 0;
  for (const SiteKey& key : siteKeyTable()) {
    if (!takesFreeText(key.value)) continue;
    ++keysTried;
    for (const bool inArea : {false, true}) {
      if (inArea ? !key.inArea : !key.inSite) continue;
      for (const std::string& character : forbidden) {
        const std::string value = valueWith(key, character);
        const std::string k(key.key);
        const std::string topText = inArea ? tableWith(top, "", "") : tableWith(top, k, value);
        const std::string areaText = inArea ? tableWith(areaLines, k, value) : tableWith(areaLines, "", "");
        // Without the blank lines tableWith adds for no key.
        std::string text = topText + "[[area]]\n" + areaText;
        for (std::size_t blank = text.find(" = \n"); blank != std::string::npos; blank = text.find(" = \n")) {
          text.erase(blank, 4);
        }
        const std::string line = "\n" + k + " = " + value + "\n";
        const std::string whole = "\n" + text;
        const std::size_t at = inArea ? whole.find(line, whole.find("[[area]]")) : whole.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        const auto lineNumber = std::count(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at) + 1, '\n');
        const std::string place = "site.toml:" + std::to_string(lineNumber) + ":" + std::to_string(k.size() + 4) +
                                  ": \"" + k + "\" must be ";
        const std::string error = errorText(text);
        EXPECT_EQ(error.substr(0, place.size()), place) << text << "gives: " << error;
      }
    }
  }
  EXPECT_GE(keysTried, 12) << "every key of free text tried";
}

TEST(SiteTexts, TabsLineEndsAndTheReplacementCharacterAreText) {
  const Site site = parseSite(head + "link_prefix = \"f/\"\n" + area + "description = \"a\\tb\\nc \\uFFFD \\u00E9\"\n",
                              "site.toml");
  EXPECT_EQ(site.areas.at(0).description, "a\tb\nc \xEF\xBF\xBD \xC3\xA9");
}

}  // namespace
}  // namespace dirlume
