#include "conversion/page_job.h"

#include "conversion/listing_conversion.h"
#include "conversion/listing_reader.h"
#include "conversion/modern_page.h"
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

// The parts of a page in the order writePage writes them, for one format.
struct PageParts {
  void (*start)(PageWriter&, const PageSettings&, std::string_view dateText);
  void (*body)(const PageSettings&, std::string_view dateText, ListingReader&, PageWriter&, ListingSummary&);
  void (*end)(PageWriter&, const PageSettings&);
};

void classicBody(const PageSettings& settings, std::string_view, ListingReader& listing, PageWriter& page,
                 ListingSummary& summary) {
  convertListing(settings, listing, page, &summary);
}

PageParts partsOf(PageFormat format) {
  switch (format) {
    case PageFormat::classic: return {writePageStart, classicBody, writePageEnd};
    case PageFormat::modern: return {writeModernPageStart, convertModernListing, writeModernPageEnd};
  }
  return {writePageStart, classicBody, writePageEnd};
}

}  // namespace

ListingSummary writePage(const PageSettings& settings, FileSystem& files, std::string_view dateText) {
  const PageParts parts = partsOf(settings.format);
  ListingSummary summary;
  PageWriter page(opened([&] { return files.createPage(settings.outputFile); }, settings.outputFile));
  try {
    parts.start(page, settings, dateText);
  } catch (const RunError& error) {
    throw error.about("title");
  }
  ListingReader listing(opened([&] { return files.openListing(settings.sourceFile); }, settings.sourceFile));
  try {
    parts.body(settings, dateText, listing, page, summary);
  } catch (const RunError& error) {
    // A failure of the page file names the page already; what is left is
    // the listing's: a line too long, or fewer lines than the header.
    throw error.about(settings.sourceFile);
  }
  parts.end(page, settings);
  page.close();
  return summary;
}

}  // namespace dirlume
