#include "conversion/listing_conversion.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "conversion/listing_entry.h"
#include "conversion/row_markup.h"

namespace dirlume {
namespace {

// The link address holds the name with each double quote written as %22, so
// that the quote cannot end the attribute.
void writeLinkAddress(PageWriter& page, std::string_view prefix, std::string_view name) {
  page.writeText(prefix);
  for (auto quote = std::find(name.begin(), name.end(), '"'); quote != name.end();
       quote = std::find(name.begin(), name.end(), '"')) {
    page.writeText({name.begin(), quote});
    page.writeText("%22");
    name = {quote + 1, name.end()};
  }
  page.writeText(name);
}

void writeRow(PageWriter& page, std::string_view linkPrefix, const ListingEntry& entry) {
  page.writeText(RowMarkup::rowStart);
  page.writeText("<a href=\"");
  writeLinkAddress(page, linkPrefix, entry.name);
  page.writeText("\">");
  page.writeText(entry.name);
  page.writeText(RowMarkup::nameEnd);
  page.writeText(entry.size);
  page.writeText(RowMarkup::sizeEnd);
  page.writeText(entry.date);
  page.writeText(RowMarkup::dateEnd);
  page.writeText(entry.description);
}

}  // namespace

void convertListing(const PageSettings& pageSettings, ListingReader& listing, PageWriter& page) {
  std::string line;
  for (float counter = 1; counter <= pageSettings.headerLinesToSkip; counter += 1) listing.readLine(line);

  while (!listing.atEnd()) {
    listing.readLine(line);
    const ListingEntry entry = splitListingLine(line);
    if (entry.name.empty()) {
      page.writeText(entry.description);
    } else {
      writeRow(page, pageSettings.fileLinkPrefix, entry);
    }
  }
}

}  // namespace dirlume
