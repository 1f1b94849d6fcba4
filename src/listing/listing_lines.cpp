#include "listing/listing_lines.h"

#include <string>

namespace dirlume {

void readListingLines(ListingReader& listing, float headerLines, ListingLines& lines) {
  std::string line;
  bool markTold = false;
  const auto tellEndMark = [&] {
    if (!markTold && listing.pastEndMark()) {
      markTold = true;
      lines.endMark();
    }
  };
  for (float counter = 1; counter <= headerLines; counter += 1) {
    tellEndMark();
    listing.readLine(line);
    lines.headerLine(line);
  }
  lines.headerEnd();
  while (!listing.atEnd()) {
    tellEndMark();
    listing.readLine(line);
    lines.bodyLine(line);
  }
  lines.end();
}

}  // namespace dirlume
