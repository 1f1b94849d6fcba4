/*
 * Decides by a rule whether a line continues a description, and takes out its text. Both steps ask
 * isMark about the first character after the blanks, so they agree on what a mark is.
 * continuationText does not check the column, so continuesDescription has to be asked first.
 */
#include "listing/continuation_rule.h"

#include "listing/continuation_text.h"

namespace dirlume {
namespace {

struct MarkName {
  ContinuationMark mark;
  std::string_view name;
};
constexpr MarkName markNames[] = {
    {ContinuationMark::any, "any"},
    {ContinuationMark::blank, "blank"},
    {ContinuationMark::bar, "|"},
    {ContinuationMark::plus, "+"},
};

bool isMark(char c, ContinuationMark mark) {
  switch (mark) {
    case ContinuationMark::any: return c == '|' || c == '+';
    case ContinuationMark::bar: return c == '|';
    case ContinuationMark::plus: return c == '+';
    // No character is a mark here, so a "|" after the blanks stays in the text.
    case ContinuationMark::blank: return false;
  }
  return false;
}

}  // namespace

std::string_view nameOf(ContinuationMark mark) {
  for (const MarkName& row : markNames) {
    if (row.mark == mark) return row.name;
  }
  return {};
}

std::optional<ContinuationMark> continuationMarkNamed(std::string_view name) {
  for (const MarkName& row : markNames) {
    if (row.name == name) return row.mark;
  }
  return std::nullopt;
}

std::vector<std::string> continuationMarkNames() {
  std::vector<std::string> names;
  for (const MarkName& row : markNames) names.emplace_back(row.name);
  return names;
}

bool continuesDescription(std::string_view line, const ContinuationRule& rule) {
  const std::size_t blanks = leadingBlanks(line);
  // An empty line ends here too, which keeps line[blanks] below in range.
  if (blanks == line.size()) return false;  // a line of blanks parts the files
  const bool markNeeded = rule.mark == ContinuationMark::bar || rule.mark == ContinuationMark::plus;
  // Text without a mark needs a blank before it, and bar and plus do not accept it at all.
  if (!isMark(line[blanks], rule.mark) && (blanks == 0 || markNeeded)) return false;
  // Columns count from 1: a "|" after 13 blanks stands in column 14.
  return rule.column == 0 || blanks + 1 == rule.column;
}

std::string_view continuationText(std::string_view line, const ContinuationRule& rule) {
  line.remove_prefix(leadingBlanks(line));
  if (!line.empty() && isMark(line.front(), rule.mark)) {
    line.remove_prefix(1);
    if (line.starts_with(' ')) line.remove_prefix(1);
  }
  return line;
}

}  // namespace dirlume
