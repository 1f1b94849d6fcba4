// The converted page as a browser sees it: a listing is converted by the real
// program in batch mode, the page is loaded in headless Chromium, and the
// document Chromium parsed (dumped with --dump-dom) is taken apart and checked.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "build_settings.h"
#include "support/batch_program.h"
#include "support/child_process.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The browser named by DIRLUME_CHROMIUM, else `chromium` on PATH; empty if none.
std::string findChromium() {
  if (const char* named = std::getenv("DIRLUME_CHROMIUM"); named != nullptr && *named != '\0') return named;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const fs::path candidate = fs::path(dirs.substr(0, colon)) / "chromium";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  return {};
}

// ---- Taking apart the DOM that Chromium serialises ----
// Chromium writes every element closed, tag and attribute names in lower
// case and attribute values in double quotes, which makes plain text search
// enough for a page without nested tables.

struct Element {
  std::string startTag;  // "<td align="LEFT" valign="TOP">"
  std::string inner;     // everything between the start and the end tag
};

std::vector<Element> elements(std::string_view html, std::string_view tag) {
  std::vector<Element> found;
  const std::string open = std::string("<").append(tag), close = std::string("</").append(tag).append(">");
  std::size_t at = 0;
  while ((at = html.find(open, at)) != std::string_view::npos) {
    const char next = at + open.size() < html.size() ? html[at + open.size()] : '\0';
    if (next != '>' && next != ' ') {
      at += open.size();
      continue;
    }
    const std::size_t startEnd = html.find('>', at);
    const std::size_t end = html.find(close, startEnd);
    if (end == std::string_view::npos) break;
    found.push_back({std::string(html.substr(at, startEnd + 1 - at)),
                     std::string(html.substr(startEnd + 1, end - startEnd - 1))});
    at = end + close.size();
  }
  return found;
}

std::string decodeEntities(std::string_view text) {
  static const std::pair<std::string_view, std::string_view> entities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}};
  std::string plain;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      if (text.substr(i, entity.size()) == entity) {
        plain += character;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) plain += text[i++];
  }
  return plain;
}

// The text content: tags dropped, entities decoded.
std::string textOf(std::string_view html) {
  std::string raw;
  bool inTag = false;
  for (char c : html) {
    if (c == '<') inTag = true;
    if (!inTag) raw += c;
    if (c == '>') inTag = false;
  }
  return decodeEntities(raw);
}

std::string attribute(std::string_view startTag, std::string_view name) {
  const std::string key = std::string(" ").append(name).append("=\"");
  const std::size_t at = startTag.find(key);
  if (at == std::string_view::npos) return "(missing)";
  const std::size_t from = at + key.size();
  return decodeEntities(startTag.substr(from, startTag.find('"', from) - from));
}

std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// ---- The listing and its expected rows ----

// One file line in the column layout: name 1-12, size 14-21, date 24-31,
// description from 33.
std::string fileLine(std::string name, std::string size, std::string date, std::string description) {
  name.resize(12, ' ');
  size.insert(0, 8 - size.size(), ' ');
  return name + " " + size + "  " + date + " " + description;
}
std::string continuation(std::string text) { return std::string(31, ' ') + "|" + text; }

const std::string crlf = "\r\n";
// Two header lines (the second one shaped like a file line), a file with two
// continuation lines, an empty line, a mixed-case name, a name with nothing
// after it, and a last line without a line end.
const std::string listing =
    "  The Lantern Room BBS - Area 3" + crlf + fileLine("HEADER.TXT", "1", "01-01-96", "Not a file") + crlf +
    fileLine("LANTERN.ZIP", "48213", "03-14-96", "Door game <v1.3>") + crlf +
    continuation(" Needs a FOSSIL driver.") + crlf + continuation(" See <SYSOP.DOC> & \"README\".") + crlf + crlf +
    fileLine("QwkPack.Arj", "112840", "11-02-95", "Offline mail packer") + crlf + "NODESC.DAT" + crlf +
    fileLine("TIDEWAVE.EXE", "7702", "01-15-96", "Tide tables <beta>");

const std::string linkPrefix = "Area3/Files/";
const std::string pageTitle = "Lantern Room utilities";
const std::string backText = "Main menu";
const std::string backTarget = "../index.htm";

struct ExpectedRow {
  std::string name, size, date, description;
};
const std::vector<ExpectedRow> expectedRows = {
    {"lantern.zip", "   48213", "03-14-96", "Door game (v1.3) Needs a FOSSIL driver. See (SYSOP.DOC) & \"README\"."},
    {"qwkpack.arj", "  112840", "11-02-95", "Offline mail packer"},
    {"nodesc.dat", "", "", ""},
    {"tidewave.exe", "    7702", "01-15-96", "Tide tables (beta)"},
};

// ---- The test ----

class BrowserPage : public testing::Test {
 protected:
  void SetUp() override {
    chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium not found: install Debian's chromium to run the browser test";
    ASSERT_EQ(access(chromium.c_str(), X_OK), 0) << chromium << " is not an executable program";
  }

  // Converts the listing with the real program, then has Chromium parse the page.
  std::string convertAndLoad() {
    writeFile(scratch / "area3.lst", listing);
    BatchProgram run(scratch.path(),
                     answerLines({"area3.lst", pageTitle, "", "3", "area3.htm", linkPrefix, backText, backTarget, "2"}));
    const std::optional<int> status = run.wait(20s);
    EXPECT_TRUE(status.has_value()) << "dirlume did not finish";
    EXPECT_EQ(status, std::optional<int>(0)) << run.screen();
    if (!fs::exists(scratch.path() / "area3.htm")) return {};

    std::vector<std::string> browser = {chromium,
                                        "--headless",
                                        "--disable-gpu",
                                        "--disable-quic",
                                        "--no-first-run",
                                        "--disable-background-networking",
                                        "--disable-component-update",
                                        "--disable-sync",
                                        "--user-data-dir=" + (scratch.path() / "profile").string()};
    if (geteuid() == 0) browser.push_back("--no-sandbox");
    browser.push_back("--dump-dom");
    browser.push_back("file://" + (scratch.path() / "area3.htm").string());
    // A browser that hangs is killed with its helper processes, its process
    // group, when the child goes.
    ChildSetup setup;
    setup.directory = scratch.path();
    ChildProcess load(browser, setup);
    const std::optional<int> loaded = load.wait(60s);
    EXPECT_TRUE(loaded.has_value()) << "chromium did not finish within 60 seconds";
    EXPECT_EQ(loaded.value_or(-1), 0) << load.errors();
    return load.output();
  }

  std::string chromium;
  ScratchDirectory scratch;
};

TEST_F(BrowserPage, TableCaptionRowsBackLinkAndFooterAsParsed) {
  const std::string dom = convertAndLoad();
  ASSERT_NE(dom.find("</html>"), std::string::npos) << "no document came back:\n" << dom;

  const auto titles = elements(dom, "title");
  ASSERT_EQ(titles.size(), 1U) << dom;
  EXPECT_EQ(textOf(titles[0].inner), pageTitle);

  const auto tables = elements(dom, "table");
  ASSERT_EQ(tables.size(), 1U) << dom;
  EXPECT_EQ(attribute(tables[0].startTag, "border"), "3");
  const std::string& table = tables[0].inner;

  const auto captions = elements(table, "caption");
  ASSERT_EQ(captions.size(), 1U) << table;
  EXPECT_TRUE(std::regex_match(textOf(captions[0].inner),
                               std::regex(pageTitle + R"(\(Last updated on the [1-3]?\d(st|nd|rd|th) of )"
                                                      R"([A-Z][a-z]+ \d{4}\))")))
      << textOf(captions[0].inner);

  // Header row, empty row, then one row per file line: the header lines and
  // the continuation and empty lines make none.
  const auto rows = elements(table, "tr");
  ASSERT_EQ(rows.size(), 2 + expectedRows.size()) << table;
  std::vector<std::vector<Element>> cells;
  for (const Element& row : rows) {
    cells.push_back(elements(row.inner, "td"));
    ASSERT_EQ(cells.back().size(), 4U) << row.inner;
  }
  const char* headings[] = {"FILE NAME", "SIZE", "DATE", "DESCRIPTION"};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(trimmed(textOf(cells[0][column].inner)), headings[column]);
    EXPECT_EQ(cells[1][column].inner, "") << "empty row, column " << column + 1;
  }

  for (std::size_t i = 0; i < expectedRows.size(); ++i) {
    const ExpectedRow& expected = expectedRows[i];
    const std::vector<Element>& row = cells[i + 2];
    SCOPED_TRACE(expected.name);
    const auto links = elements(row[0].inner, "a");
    ASSERT_EQ(links.size(), 1U) << row[0].inner;
    EXPECT_EQ(attribute(links[0].startTag, "href"), linkPrefix + expected.name);
    EXPECT_EQ(textOf(row[0].inner), expected.name);
    EXPECT_EQ(textOf(row[1].inner), expected.size);
    EXPECT_EQ(textOf(row[2].inner), expected.date);
    EXPECT_EQ(textOf(row[3].inner), expected.description);
    EXPECT_EQ(attribute(row[0].startTag, "align"), "LEFT");
    EXPECT_EQ(attribute(row[1].startTag, "align"), "RIGHT");
    EXPECT_EQ(attribute(row[2].startTag, "align"), "MIDDLE");
  }

  // After the table: the back link, then the footer with its credit link.
  const std::string after = dom.substr(dom.find("</table>"));
  const auto links = elements(after, "a");
  ASSERT_GE(links.size(), 2U) << after;
  EXPECT_EQ(attribute(links[0].startTag, "href"), backTarget);
  EXPECT_EQ(textOf(links[0].inner), backText);
  const auto paragraphs = elements(after, "p");
  ASSERT_FALSE(paragraphs.empty()) << after;
  EXPECT_EQ(textOf(paragraphs[0].inner), "Go back to " + backText + "\xC2\xA0");

  EXPECT_EQ(textOf(links[1].inner), "DIRLUME");
  EXPECT_EQ(attribute(links[1].startTag, "href"), settings::programHomeAddress);
  const std::string footer = textOf(after);
  EXPECT_NE(footer.find("Version 2.02R"), std::string::npos) << footer;
  EXPECT_LT(footer.find("DIRLUME"), footer.find("Version 2.02R")) << footer;
}

}  // namespace
}  // namespace dirlume
