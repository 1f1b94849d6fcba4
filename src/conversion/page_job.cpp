#include "conversion/page_job.h"

#include "conversion/listing_conversion.h"
#include "conversion/listing_reader.h"
#include "conversion/page_template.h"
#include "conversion/page_writer.h"
#include "errors/run_error.h"

namespace dirlume {

ListingSummary writePage(const PageSettings& settings, FileSystem& files, std::string_view dateText) {
  ListingSummary summary;
  PageWriter page(files.createPage(settings.outputFile));
  try {
    writePageStart(page, settings, dateText);
  } catch (const RunError& error) {
    throw error.about("title");
  }
  ListingReader listing(files.openListing(settings.sourceFile));
  try {
    convertListing(settings, listing, page, &summary);
  } catch (const RunError& error) {
    // A failure of the page file names the page already; what is left is
    // the listing's: a line too long, or fewer lines than the header.
    throw error.about(settings.sourceFile);
  }
  writePageEnd(page, settings);
  page.close();
  return summary;
}

}  // namespace dirlume
