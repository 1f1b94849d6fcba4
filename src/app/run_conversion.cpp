#include "app/run_conversion.h"

#include "console/entry_form.h"
#include "console/error_window.h"
#include "app/listing_job.h"
#include "render/page_settings.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

PageSettings settingsOf(const FormAnswers& form) {
  return PageSettings{
      .sourceFile = form[Question::listingFile].text,
      .pageTitle = form[Question::pageTitle].text,
      .backgroundImage = form[Question::backgroundImage].text,
      .borderWidth = form[Question::borderWidth].text,
      .outputFile = form[Question::pageFile].text,
      .fileLinkPrefix = form[Question::linkPrefix].text,
      .backLinkText = form[Question::backLinkText].text,
      .backLinkTarget = form[Question::backLinkTarget].text,
      .headerLinesToSkip = form[Question::headerLines].number,
      // The form writes the page it always has, read by the classic rules.
      .format = OutputFormat::classic,
      .layout = ListingLayout::pcboard,
  };
}

}  // namespace

int runConversion(const RunContext& context) {
  Console& console = context.console;
  try {
    runNumbered([&] {
      console.clear();
      showEntryForm(console);
      const PageSettings settings = settingsOf(askAnswers(console, context.keys));
      writePage(settings, context.files, context.today(), SummaryUse::unused);
      leaveEntryForm(console);
      console.finish();
    });
    return 0;
  } catch (const RunError& error) {
    // Out of memory too: what was allocated has been let go on the way
    // here, so the trap has room to show the window.
    return errorTrap(console, context.keys, error.number());
  } catch (const BreakRequested&) {
    console.finish();
    return breakExitStatus;
  }
}

}  // namespace dirlume
