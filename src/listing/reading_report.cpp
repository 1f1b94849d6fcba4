/*
 * Counts a reading's headings, and those shaped like file lines, into a shared report, then words
 * a complaint from the totals. The shape test splits a heading into words and wants a size before
 * a date, whatever layout the listing was read as. The complaint rests on the totals alone, so it
 * is asked for once the whole listing has been counted.
 */
#include "listing/reading_report.h"

#include <vector>

#include "listing/listing_dates.h"
#include "text/choices.h"

namespace dirlume {
namespace {

// A reading is told of when more than this share of its lines are headings
// that look like file lines.
constexpr std::int64_t fileLikeShareDivisor = 5;

constexpr DateOrder allOrders[] = {DateOrder::mdy, DateOrder::dmy, DateOrder::ymd};

bool isSizeWord(std::string_view word) {
  bool digit = false;
  for (char c : word) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != ',') {
      return false;
    }
  }
  // A word of commas alone has no digit and is no size; "23,680" is one.
  return digit;
}

bool isDateWord(std::string_view word) {
  // A mark after the date ("01-26-94*") does not make it less of one.
  while (!word.empty() && !(word.back() >= '0' && word.back() <= '9')) word.remove_suffix(1);
  for (DateOrder order : allOrders) {
    if (readDateText(word, order).date) return true;
  }
  return false;
}

// The words are views into `line` and must not outlive it.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    const std::size_t end = line.find_first_of(" \t", at);
    if (at < line.size()) words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? line.size() : end;
  }
  return words;
}

}  // namespace

void ReadingCount::heading(std::string_view line) {
  ++report_.headings;
  if (looksLikeFileLine(line)) ++report_.fileLikeHeadings;
}

bool looksLikeFileLine(std::string_view line) {
  if (line.empty() || line.front() == ' ' || line.front() == '\t') return false;
  const std::vector<std::string_view> words = wordsOf(line);
  bool size = false;
  for (std::size_t at = 1; at < words.size(); ++at) {
    // Tested before this word can set `size`, so one word never serves as both size and date.
    if (size && isDateWord(words[at])) return true;
    if (isSizeWord(words[at])) size = true;
  }
  return false;
}

std::optional<std::string> readingProblem(const ReadingReport& report) {
  const std::string layout(nameOf(report.layout));
  if (report.files == 0) return "no file lines read as " + layout;
  const std::int64_t lines = report.files + report.headings;
  // Multiplying avoids a rounded division: of 10 lines, 2 file-like headings pass (10 > 10 fails)
  // and 3 are told of (15 > 10).
  if (report.fileLikeHeadings * fileLikeShareDivisor > lines) {
    return std::to_string(report.fileLikeHeadings) + " of " + std::to_string(lines) +
           " lines look like files but were read as headings as " + layout;
  }
  return std::nullopt;
}

std::string readingHint(ListingLayout layout, std::string_view how) {
  std::vector<std::string> others;
  for (const std::string& name : listingLayoutNames()) {
    if (name != nameOf(layout)) others.push_back(name);
  }
  if (others.empty()) return {};
  return "; try " + std::string(how) + spokenChoices(others);
}

}  // namespace dirlume
