#include "conversion/page_job.h"

#include "conversion/listing_conversion.h"
#include "conversion/listing_reader.h"
#include "conversion/page_template.h"
#include "conversion/page_writer.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// What `open` gives; a failure to open is about the file `name`.
template <class Open>
auto opened(Open open, const std::string& name) {
  try {
    return open();
  } catch (const RunError& error) {
    throw error.about(name);
  }
}

}  // namespace

ListingSummary writePage(const PageSettings& settings, FileSystem& files, std::string_view dateText) {
  ListingSummary summary;
  PageWriter page(opened([&] { return files.createPage(settings.outputFile); }, settings.outputFile));
  try {
    writePageStart(page, settings, dateText);
  } catch (const RunError& error) {
    throw error.about("title");
  }
  ListingReader listing(opened([&] { return files.openListing(settings.sourceFile); }, settings.sourceFile));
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
