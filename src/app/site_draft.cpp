/*
 * Turns file names and listing bytes into the parts of a site file, and those parts into its text.
 * Names are filtered and made into distinct area names, titles are looked up in a table keyed by
 * upper-cased name, and the reading of a listing is guessed from a sample of it. The functions
 * share no state: the caller gathers their results in a SiteDraft, which siteFileText prints.
 */
#include "app/site_draft.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "errors/run_error.h"
#include "listing/listing_lines.h"
#include "listing/listing_reader.h"
#include "render/html_text.h"
#include "render/json/list_names.h"
#include "render/output_format.h"
#include "site/site_file.h"
#include "site/site_names.h"
#include "system/byte_view.h"
#include "text/cp437.h"
#include "text/page_characters.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr std::array<std::string_view, 5> listingEndings = {".lst", ".bbs", ".txt", ".dir", ".json"};

// Only A to Z change, whatever the locale, so bytes of UTF-8 or code page 437 letters pass through
// as they are.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCased(std::string_view text) {
  std::string upper(text);
  std::ranges::transform(upper, upper.begin(), upperAscii);
  return upper;
}

std::string lowerCased(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), lowerAscii);
  return lower;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  return std::ranges::equal(text.substr(text.size() - ending.size()), ending,
                            [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

// The name less its last ending (".LST"); the whole name when it has none.
std::string_view stemOf(std::string_view fileName) {
  // A dot in first place starts a name, not an ending: "A.B.LST" gives "A.B", but ".LST" stays
  // whole.
  const std::size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// The stem of the file name made an area name, without a "-" at either end;
// "area" when nothing is left.
std::string nameFrom(std::string_view fileName) {
  std::string name;
  // "My Files (2).LST" becomes "my-files-2-" here: the blank adds a "-", the "(" after it adds
  // none, and the ")" adds the last one, which is trimmed below.
  for (char c : stemOf(fileName)) {
    const char lower = lowerAscii(c);
    if (isNameCharacter(lower)) {
      name += lower;
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  const std::size_t first = name.find_first_not_of('-');
  if (first == std::string::npos) return "area";
  // Cut before the end is trimmed, because the cut itself may leave a "-" last. The trimming stops
  // in time, since the first character is not a "-".
  name = name.substr(first, maxAreaNameLength);
  while (name.back() == '-') name.pop_back();
  return name;
}

// Whether the area's list or its default page would be one of the board's
// own files.
bool namesABoardFile(const std::string& name) {
  const Site defaults;
  const std::string page = name + ".html";
  return areaListName(name) == siteListName || page == defaults.index || page == defaults.newPage;
}

// Counts the lines of a reading; told each line before the layout's reader.
class LineCount final : public ListingLines {
 public:
  void headerLine(std::string_view) override { ++lines; }
  void headerEnd() override {}
  void bodyLine(std::string_view) override { ++lines; }
  void end() override {}
  int lines = 0;
};

// Thrown to end the reading at its first file.
struct FirstFileRead {};

class FirstFile final : public ListingEvents {
 public:
  explicit FirstFile(const LineCount& count) : count_(count) {}
  void fileStart(const ListedFile&) override {
    linesAbove = count_.lines - 1;
    throw FirstFileRead{};
  }
  // Stays -1 when no file is met, which keeps that case apart from a file on the first line, which
  // gives 0.
  int linesAbove = -1;

 private:
  const LineCount& count_;
};

// `# comment` after a key's line, the comments of neighbouring lines
// starting in one column.
std::string commented(const std::string& line, std::string_view comment) {
  constexpr std::size_t commentColumn = 31;
  std::string text = line;
  // A line of 15 characters gets 16 blanks; one of 31 or more gets a single blank, so the comment
  // never touches the value.
  text.append(text.size() < commentColumn ? commentColumn - text.size() : 1, ' ');
  return text.append("# ").append(comment).append("\n");
}

std::string keyLine(std::string_view key, std::string_view value) {
  return std::string(key) + " = " + quotedText(value);
}

}  // namespace

std::string titleText(std::string_view text) {
  std::string title;
  // Decided once for the whole text: a single malformed sequence makes every byte from 128 up read
  // as code page 437.
  const bool utf8 = isUtf8(text);
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[at]);
    // A character of UTF-8 text whole, so that one the site file may not
    // hold (U+0085, U+FFFF) becomes a blank as a control byte does.
    const std::size_t length = utf8 ? validUtf8Length(text.substr(at)) : 1;
    const std::string_view character = text.substr(at, length);
    at += length;
    if (byte < ' ' || byte == 127 || (length > 1 && firstForbiddenCharacter(character))) {
      title += ' ';
    } else if (byte < 128 || utf8) {
      title += character;
    } else {
      title += cp437Utf8(byte);
    }
  }
  // Blanks inside the title are kept. A text of nothing but blanks and control bytes gives an
  // empty title, which directoryTitles passes over.
  const std::size_t first = title.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

bool listedBefore(std::string_view a, std::string_view b) {
  const std::string lowerA = lowerCased(a);
  const std::string lowerB = lowerCased(b);
  // The second comparison settles names that differ only in case, "A.LST" before "a.lst", so
  // different names never tie and the order does not depend on how they arrived.
  return lowerA != lowerB ? lowerA < lowerB : a < b;
}

bool isDirectoryListName(std::string_view fileName) { return upperCased(fileName) == directoryListName; }

bool isListingName(std::string_view fileName) {
  if (fileName.empty() || fileName.front() == '.' || isDirectoryListName(fileName)) return false;
  return std::ranges::any_of(listingEndings,
                             [&](std::string_view ending) { return endsWithIgnoringCase(fileName, ending); });
}

std::vector<std::string> areaNamesFor(const std::vector<std::string>& fileNames) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const std::string& fileName : fileNames) {
    const std::string base = nameFrom(fileName);
    std::string name = base;
    // Both tests are repeated for every candidate, since a numbered name may itself be taken: with
    // "utils" and "utils-2" in use, the next is "utils-3".
    for (int count = 2; taken.contains(name) || namesABoardFile(name); ++count) {
      // Appended to the cut name, not joined with "+": GCC 12 in Release
      // warns of -Wrestrict for the join.
      std::string suffix = std::to_string(count);
      suffix.insert(suffix.begin(), '-');
      // Each try starts again from the base, so suffixes do not pile up, and the base loses as
      // much of its tail as the suffix needs to keep within the limit.
      name.assign(base, 0, maxAreaNameLength - suffix.size());
      name.append(suffix);
    }
    taken.insert(name);
    names.push_back(std::move(name));
  }
  return names;
}

DirectoryTitles directoryTitles(std::unique_ptr<ByteSource> list) {
  DirectoryTitles titles;
  ListingReader reader(std::move(list));
  std::string line;
  try {
    while (!reader.atEnd()) {
      reader.readLine(line);
      const std::string_view text = line;
      const std::size_t nameStart = text.find_first_not_of(" \t");
      if (nameStart == std::string_view::npos) continue;
      // A line holding only a name finds no blank after it; the end of the line then stands in,
      // the title comes out empty and the line is skipped.
      const std::size_t nameEnd = std::min(text.find_first_of(" \t", nameStart), text.size());
      std::string_view name = text.substr(nameStart, nameEnd - nameStart);
      // "C:\LISTS\UTILS.LST Utilities" is kept under UTILS.LST. A path that ends in a separator
      // leaves no name and is skipped.
      if (const std::size_t part = name.find_last_of("\\/:"); part != std::string_view::npos) {
        name.remove_prefix(part + 1);
      }
      const std::string title = titleText(text.substr(nameEnd));
      if (name.empty() || title.empty()) continue;
      // emplace leaves an existing entry alone, so the first description of a repeated name wins.
      titles.emplace(upperCased(name), title);
    }
  } catch (const RunError&) {
    // A line too long, or a read that fails: the lines read so far count.
  }
  return titles;
}

std::string directoryTitle(const DirectoryTitles& titles, std::string_view fileName) {
  // The whole name is tried first, so for "utils.lst" an entry UTILS.LST wins over an entry UTILS.
  for (std::string_view key : {fileName, stemOf(fileName)}) {
    if (const auto found = titles.find(upperCased(key)); found != titles.end()) return found->second;
  }
  return {};
}

ListingGuess guessReading(std::unique_ptr<ByteSource> listing) {
  const SampledListing sampled = sampleListing(std::move(listing));
  ReadingRules rules;
  // The date order comes first because the layout detection and the layout's reader both work with
  // these rules.
  rules.dateOrder = detectDateOrder(sampled.sample);
  ListingGuess guess;
  guess.layout = detectLayout(sampled, 0, rules);
  guess.dateOrder = rules.dateOrder;

  LineCount count;
  FirstFile first(count);
  const std::unique_ptr<ListingLines> layout = layoutReader(guess.layout, first, rules);
  // The counter must stand before the layout's reader, or linesAbove would come out one too small.
  EveryLines lines{&count, layout.get()};
  // The sample is read a second time from memory, so it must outlive this reader. A first file
  // beyond the sample counts as not found.
  ListingReader reader(std::make_unique<ByteView>(sampled.sample));
  try {
    readListingLines(reader, 0, lines);
  } catch (const FirstFileRead&) {
  } catch (const RunError&) {
    // A line too long: no file was read before it.
  }
  guess.fileFound = first.linesAbove >= 0;
  // The -1 of no file becomes 0 and 250 becomes 100. fileFound is set from the unclamped value, as
  // 0 alone could mean either case.
  guess.headerLines = std::clamp(first.linesAbove, 0, maxGuessedHeaderLines);
  return guess;
}

std::string siteFileText(const SiteDraft& draft) {
  std::string text =
      "# The board of the listings in this folder, for `dirlume build`, which\n"
      "# writes a page for every [[area]] below and an index page that lists them\n"
      "# into the output folder. Every key is described in dirlume.toml(5); paths\n"
      "# are taken from the folder this file lies in.\n"
      "\n";
  text += commented(keyLine("title", draft.title), "the index page's title");
  text += commented(keyLine("output", draftOutput), "the folder the pages go into");
  text += commented(keyLine("format", nameOf(OutputFormat::modern)),
                    "\"classic\", or \"modern\" (HTML5, sortable, searchable)");
  text += commented("# base_url = \"https://bbs.example.org/\"",
                    "where the output folder is served from; the feed needs it");
  // In TOML a key belongs to the table opened last, so these defaults have to be written before
  // the first [[area]].
  text +=
      "\n"
      "# Defaults for every area below; an area's own value wins.\n";
  text += commented(keyLine("link_prefix", draftLinkPrefix),
                    "where the files are served: put before each file name in the links; {name} is the area's name");
  text += "\n";
  // The sample table is written as comments, so the draft names no area until the user adds one.
  if (draft.areas.empty()) {
    text +=
        "# No listing was found in this folder. Add one [[area]] table per listing\n"
        "# before building, such as:\n"
        "# [[area]]\n"
        "# name = \"utils\"\n"
        "# title = \"Utilities\"\n"
        "# listing = \"UTILS.LST\"\n";
    return text;
  }
  text +=
      "# One [[area]] table per listing, in the order the index lists them; the\n"
      "# layout, the date order and the header lines were found from each listing.\n";
  for (const DraftArea& area : draft.areas) {
    text += "\n[[area]]\n";
    text += commented(keyLine("name", area.name), "1 to 32 letters, digits, \"_\" or \"-\"; the page is " +
                                                      area.name + ".html");
    text += keyLine("title", area.title) + "\n";
    text += keyLine("listing", area.listing) + "\n";
    text += keyLine("layout", nameOf(area.reading.layout)) + "\n";
    text += keyLine("date_order", nameOf(area.reading.dateOrder)) + "\n";
    // Written without quotes, as a TOML integer. The comment tells a 0 that was found from a 0
    // that stands for no file.
    text += commented("header_lines = " + std::to_string(area.reading.headerLines),
                      area.reading.fileFound ? "the lines above the first file" : "no file line was found");
  }
  return text;
}

}  // namespace dirlume
