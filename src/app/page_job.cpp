#include "app/page_job.h"

#include "render/classic/listing_conversion.h"
#include "listing/listing_reader.h"
#include "render/modern/modern_page.h"
#include "render/classic/page_template.h"
#include "system/output_writer.h"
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
  void (*start)(OutputWriter&, const PageSettings&, std::string_view dateText);
  void (*body)(const PageSettings&, std::string_view dateText, ListingReader&, OutputWriter&, ListingSummary&,
               FileListener*);
  void (*end)(OutputWriter&, const PageSettings&);
};

// The classic page's lines read once more by the PCBoard rules, for the
// summary and the records.
template <PcboardRecords Records>
class FedLines final : public ListingLines {
 public:
  FedLines(Records& records, ListingSummary& summary) : feed_(records), summary_(summary) {}
  void headerLine(std::string_view line) override { feed_.headerLine(line); }
  void headerEnd() override { feed_.headerEnd(); }
  void bodyLine(std::string_view line) override { feed_.bodyLine(line, summary_); }
  void end() override { feed_.end(); }

 private:
  PcboardFeed<Records> feed_;
  ListingSummary& summary_;
};

void classicBody(const PageSettings& settings, std::string_view, ListingReader& listing, OutputWriter& page,
                 ListingSummary& summary, FileListener* listener) {
  if (listener != nullptr) {
    FileRecordMaker records(settings, *listener);
    FedLines<FileRecordMaker> lines(records, summary);
    convertListing(settings, listing, page, &lines);
  } else {
    NoRecords records;
    FedLines<NoRecords> lines(records, summary);
    convertListing(settings, listing, page, &lines);
  }
}

PageParts partsOf(PageFormat format) {
  switch (format) {
    case PageFormat::classic: return {writePageStart, classicBody, writePageEnd};
    case PageFormat::modern: return {writeModernPageStart, convertModernListing, writeModernPageEnd};
  }
  return {writePageStart, classicBody, writePageEnd};
}

}  // namespace

ListingSummary writePage(const PageSettings& settings, FileSystem& files, std::string_view dateText,
                         FileListener* listener) {
  const PageParts parts = partsOf(settings.format);
  ListingSummary summary;
  OutputWriter page(opened([&] { return files.createOutput(settings.outputFile); }, settings.outputFile));
  try {
    parts.start(page, settings, dateText);
  } catch (const RunError& error) {
    throw error.about("title");
  }
  ListingReader listing(opened([&] { return files.openListing(settings.sourceFile); }, settings.sourceFile));
  try {
    parts.body(settings, dateText, listing, page, summary, listener);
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
