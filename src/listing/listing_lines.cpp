#include "listing/listing_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "errors/run_error.h"

namespace dirlume {
namespace {

// "1 line", "5 header lines".
std::string linesText(std::int64_t count, std::string_view kind = {}) {
  std::string text = std::to_string(count);
  if (!kind.empty()) text.append(" ").append(kind);
  return text.append(count == 1 ? " line" : " lines");
}

}  // namespace

void raiseHeaderPastEnd(std::int64_t linesRead, float headerLines, bool atEndMark) {
  // As many lines as the header counts; a bound past what a count of lines
  // can be stays a bound.
  constexpr float largestShown = 1e15F;
  const auto header = static_cast<std::int64_t>(std::floor(std::min(headerLines, largestShown)));
  std::string detail = atEndMark ? "ends at a Ctrl-Z after " + linesText(linesRead) : "has " + linesText(linesRead);
  detail.append(", fewer than the ").append(linesText(header, "header")).append(" to leave out");
  throw RunError(inputPastEnd, {}, detail);
}

void readListingLines(ListingReader& listing, float headerLines, ListingLines& lines) {
  bool markTold = false;
  // Each time after atEnd(), which has looked at the next byte already.
  const auto tellEndMark = [&] {
    if (!markTold && listing.markPassed()) {
      markTold = true;
      lines.endMark();
    }
  };
  std::int64_t read = 0;
  for (float counter = 1; counter <= headerLines; counter += 1, ++read) {
    const bool atEnd = listing.atEnd();
    tellEndMark();
    if (atEnd) raiseHeaderPastEnd(read, headerLines);
    lines.headerLine(listing.nextLine());
  }
  lines.headerEnd();
  while (!listing.atEnd()) {
    tellEndMark();
    const std::string_view line = listing.nextLineAfterAtEnd();
    lines.scanned({listing.lineMayHoldTab()});
    lines.bodyLine(line);
  }
  lines.scanned({});
  lines.end();
}

}  // namespace dirlume
