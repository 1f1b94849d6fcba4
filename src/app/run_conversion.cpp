#include "app/run_conversion.h"

#include <new>

#include "app/answers.h"
#include "console/entry_form.h"
#include "conversion/listing_conversion.h"
#include "conversion/listing_reader.h"
#include "conversion/numbers.h"
#include "conversion/page_template.h"
#include "conversion/page_writer.h"
#include "errors/error_trap.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// The output file is opened first and holds the page head before the
// listing is opened; the page replaces an earlier one only once complete.
void writePage(Answers& answers, FileSystem& files, const std::string& dateText) {
  PageWriter page(files.createPage(answers.outputFile));
  writePageStart(page, answers, dateText);
  ListingReader listing(files.openListing(answers.sourceFile));
  convertListing(answers, listing, page);
  writePageEnd(page, answers);
  page.close();
}

}  // namespace

int runConversion(const RunContext& context) {
  Console& console = context.console;
  try {
    console.clear();
    showEntryForm(console, versionText);
    Answers answers;
    askAnswers(console, context.keys, answers);
    answers.headerLinesToSkip = toSingle(parseNumber(answers.headerLineCount));
    writePage(answers, context.files, context.dateText());
    console.setColor(7, 0);
    console.locate(15, 1);
    console.finish();
    return 0;
  } catch (const RunError& error) {
    return errorTrap(console, context.keys, error.number());
  } catch (const std::bad_alloc&) {
    // What was allocated has been let go on the way here, so the trap has
    // room to show the window.
    return errorTrap(console, context.keys, outOfStringSpace);
  } catch (const BreakRequested&) {
    console.finish();
    return breakExitStatus;
  }
}

}  // namespace dirlume
