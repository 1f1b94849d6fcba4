// convertListing: the listing's lines turned into the rows of the page's table.
#pragma once

#include <string_view>

#include "render/page_settings.h"
#include "listing/listing_reader.h"
#include "system/output_writer.h"

namespace dirlume {

// Skips `headerLinesToSkip` lines (counted in single precision, so that from
// 16,777,216 on the skip ends only when the listing runs out, with error 62),
// then writes every further line as a table row when it names a file, or as
// bare description text for the row above when it does not. Writes no line
// end and leaves the last row's description cell open.
// Sees every line of the listing before the page changes it: the header
// lines, then the others, then the end.
class ListingLines {
 public:
  virtual ~ListingLines() = default;
  virtual void headerLine(std::string_view line) = 0;
  virtual void headerEnd() = 0;
  virtual void bodyLine(std::string_view line) = 0;
  virtual void end() = 0;
};

// `lines`, when given, is shown every line.
void convertListing(const PageSettings& pageSettings, ListingReader& listing, OutputWriter& page,
                    ListingLines* lines = nullptr);

}  // namespace dirlume
