/*
 * Reads a listing line by line and writes each body line as a file row or as a continuation,
 * telling an optional observer of every line.
 */
#include "render/classic/listing_conversion.h"

#include <string>

#include "render/classic/listing_entry.h"
#include "render/classic/page_template.h"

namespace dirlume {

void convertListing(const PageSettings& pageSettings, ListingReader& listing, OutputWriter& page,
                    ListingLines* lines) {
  std::string line;
  for (float counter = 1; counter <= pageSettings.headerLinesToSkip; counter += 1) {
    listing.readLine(line);
    if (lines != nullptr) lines->headerLine(line);
  }
  if (lines != nullptr) lines->headerEnd();

  while (!listing.atEnd()) {
    listing.readLine(line);
    // Told before the split, so the observer gets the line as it was read.
    if (lines != nullptr) lines->bodyLine(line);
    const ListingEntry entry = splitListingLine(line);
    if (entry.name.empty()) {
      writeContinuation(page, entry.description);
    } else {
      writeFileRow(page, pageSettings.fileLinkPrefix, entry);
    }
  }
  if (lines != nullptr) lines->end();
}

}  // namespace dirlume
