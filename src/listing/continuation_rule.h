// How a FILES.BBS marks the lines that carry more of a file's description.
// Boards differ: some indent them with blanks, some begin them with "|" or
// "+", most at a fixed column. The default reads all three at any column;
// a sysop whose indented headings were taken for descriptions names the
// board's own mark, and its column where the mark always stands there.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

enum class ContinuationMark {
  any,    // a blank, a "|" or a "+"
  blank,  // only blanks before the text
  bar,    // "|", after any blanks
  plus,   // "+", after any blanks
};

struct ContinuationRule {
  ContinuationMark mark = ContinuationMark::any;
  // The column (1 for the first) where the mark stands, or for blanks where
  // the text begins; 0 for any column.
  std::size_t column = 0;
};

// The name of a mark as the command line and the site file spell it
// ("any", "blank", "|", "+"), and the mark of a name; nothing for none.
std::string_view nameOf(ContinuationMark mark);
std::optional<ContinuationMark> continuationMarkNamed(std::string_view name);
std::vector<std::string> continuationMarkNames();

// Whether `line` continues the description above it by `rule`.
bool continuesDescription(std::string_view line, const ContinuationRule& rule);

// What such a line says: the text after its blanks and its mark, and the
// one blank after a "|" or "+" (further blanks are the text's own indent).
std::string_view continuationText(std::string_view line, const ContinuationRule& rule);

}  // namespace dirlume
