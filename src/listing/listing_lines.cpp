#include "listing/listing_lines.h"

#include <string>

namespace dirlume {

void readListingLines(ListingReader& listing, float headerLines, ListingLines& lines) {
  std::string line;
  for (float counter = 1; counter <= headerLines; counter += 1) {
    listing.readLine(line);
    lines.headerLine(line);
  }
  lines.headerEnd();
  while (!listing.atEnd()) {
    listing.readLine(line);
    lines.bodyLine(line);
  }
  lines.end();
}

}  // namespace dirlume
