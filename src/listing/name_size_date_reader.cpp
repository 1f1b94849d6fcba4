#include "listing/name_size_date_reader.h"

#include <cstdint>
#include <limits>

#include "listing/continuation_rule.h"
#include "listing/continuation_text.h"
#include "listing/listing_dates.h"

namespace dirlume {
namespace {

// A continuation line is indented by at least this many blanks.
constexpr std::size_t continuationIndent = 2;
// Download counts longer than this are no count.
constexpr std::size_t longestCount = 9;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isDateMark(char c) { return c == '-' || c == '.' || c == '/'; }

// The next word of `text` from `at` on, blanks before it passed over;
// `at` ends up after it.
std::string_view nextWord(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t start = at;
  while (at < text.size() && text[at] != ' ') ++at;
  return text.substr(start, at - start);
}

// A size as boards write it: digits ("123195"), or digits in groups of
// three parted by "," ("23,680"); nothing for any other word.
std::optional<std::int64_t> sizeOf(std::string_view word) {
  if (word.empty() || word.front() == ',' || word.back() == ',') return std::nullopt;
  const bool grouped = word.find(',') != std::string_view::npos;
  std::int64_t bytes = 0;
  std::size_t groupDigits = 0;
  bool firstGroup = true;
  for (char c : word) {
    if (c == ',') {
      if ((firstGroup && groupDigits > 3) || (!firstGroup && groupDigits != 3)) return std::nullopt;
      firstGroup = false;
      groupDigits = 0;
      continue;
    }
    if (!isDigit(c) || bytes > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
    bytes = bytes * 10 + (c - '0');
    ++groupDigits;
  }
  if (grouped && groupDigits != 3) return std::nullopt;
  return bytes;
}

// How long the date at the start of `text` is: three groups of digits
// parted by a mark, a blank allowed after each mark ("10- 5-85"); 0 when
// none starts there.
std::size_t dateLength(std::string_view text) {
  std::size_t at = 0;
  for (int group = 0; group < 3; ++group) {
    if (group > 0) {
      if (at >= text.size() || !isDateMark(text[at])) return 0;
      ++at;
      if (at < text.size() && text[at] == ' ') ++at;
    }
    const std::size_t digits = at;
    while (at < text.size() && isDigit(text[at])) ++at;
    if (at == digits) return 0;
  }
  return at;
}

// Takes the marks at the start of `text` into `file`: "*" (new) and "[nn]"
// (downloads); gives how many bytes they fill, 0 for none.
std::size_t takeMarks(std::string_view text, ListedFile& file) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '*') {
      file.markedNew = true;
      ++at;
      continue;
    }
    if (text[at] != '[') break;
    const std::size_t close = text.find(']', at);
    if (close == std::string_view::npos || close == at + 1 || close - at - 1 > longestCount) break;
    std::int64_t count = 0;
    bool digits = true;
    for (char c : text.substr(at + 1, close - at - 1)) {
      if (!isDigit(c)) digits = false;
      count = count * 10 + (c - '0');
    }
    if (!digits) break;
    file.downloads = count;
    at = close + 1;
  }
  return at;
}

// Whether `word` is made of marks alone, taking them into `file` when it is.
bool takeMarkWord(std::string_view word, ListedFile& file) {
  // Most words are the description's, and start with neither mark.
  if (word.empty() || (word.front() != '*' && word.front() != '[')) return false;
  ListedFile marks;
  if (takeMarks(word, marks) != word.size()) return false;
  file.markedNew = file.markedNew || marks.markedNew;
  if (marks.downloads) file.downloads = marks.downloads;
  return true;
}

// A line of text indented far enough to continue the file above.
bool isDescriptionLine(std::string_view line) {
  const std::size_t indent = leadingBlanks(line);
  return indent >= continuationIndent && indent < line.size();
}

}  // namespace

std::optional<ListedFile> nameSizeDateFile(std::string_view line, DateOrder order) {
  if (line.empty() || line.front() == ' ') return std::nullopt;
  std::size_t at = 0;
  ListedFile file;
  file.name = nextWord(line, at);
  file.size = nextWord(line, at);
  file.bytes = sizeOf(file.size);
  if (!file.bytes) return std::nullopt;
  while (at < line.size() && line[at] == ' ') ++at;
  const std::size_t dateAt = at;
  at += dateLength(line.substr(at));
  if (at == dateAt) return std::nullopt;
  file.date = line.substr(dateAt, at - dateAt);
  const DateText date = readPlainDateText(file.date, order);
  if (!date.shaped) return std::nullopt;
  file.listed = date.date;
  // The marks right after the date, and words of marks after it.
  const std::size_t marks = takeMarks(line.substr(at), file);
  at += marks;
  if (at < line.size() && line[at] != ' ') return std::nullopt;
  for (;;) {
    std::size_t next = at;
    if (!takeMarkWord(nextWord(line, next), file)) break;
    at = next;
  }
  while (at < line.size() && line[at] == ' ') ++at;
  file.description = line.substr(at);
  return file;
}

NameSizeDateReader::NameSizeDateReader(ListingEvents& events, const ReadingRules& rules)
    : FreeColumnsReader(
          events, rules, nameSizeDateFile, [](std::string_view line, const ReadingRules&) { return isDescriptionLine(line); },
          [](std::string_view line, const ReadingRules&) { return continuationText(line, ContinuationRule{}); }) {}

}  // namespace dirlume
