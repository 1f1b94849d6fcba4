#include "app/convert_command.h"

#include <filesystem>
#include <string>

#include "app/listing_job.h"
#include "listing/continuation_rule.h"
#include "errors/failure_line.h"
#include "render/page_defaults.h"
#include "errors/run_error.h"
#include "text/numbers.h"

namespace dirlume {
namespace {

float numberOf(const std::string& text, std::string_view option) {
  try {
    return toSingle(parseNumber(text));
  } catch (const RunError& error) {
    throw error.about(option);
  }
}

// What to do about a failure that is told in words.
std::string_view hintFor(const RunError& error, const ConvertOptions& options) {
  if (error.detail().empty()) return {};
  if (error.number() == inputPastEnd) return "lower --header-lines";
  if (error.subject() == options.output) return "give -o a page in a folder that may be written";
  return {};
}

}  // namespace

PageSettings settingsOf(const ConvertOptions& options) {
  PageSettings settings;
  settings.sourceFile = options.listing;
  settings.pageTitle = options.title;
  settings.backgroundImage = options.background;
  settings.borderWidth = borderWidthOrDefault(options.border);
  numberOf(settings.borderWidth, "--border");
  settings.outputFile = options.output;
  settings.fileLinkPrefix = options.linkPrefix;
  settings.backLinkText = options.backText;
  settings.backLinkTarget = options.backLink;
  settings.headerLinesToSkip = numberOf(options.headerLines, "--header-lines");
  settings.format = outputFormatNamed(options.format).value_or(defaultPageFormat);
  settings.language = options.language;
  settings.linkCase = linkCaseNamed(options.linkCase).value_or(defaultLinkCase);
  settings.charset = charsetNamed(options.charset).value_or(defaultCharset);
  settings.listName = std::filesystem::path(options.listing).stem().string();
  // The classic page reads by its own rules, so the layout only feeds what
  // it does not show: read as PCBoard, with nothing to find.
  if (options.layout.empty()) {
    settings.layout = settings.format == OutputFormat::classic ? std::optional(ListingLayout::pcboard) : std::nullopt;
  } else {
    settings.layout = listingLayoutNamed(options.layout);
  }
  settings.dateOrder = dateOrderNamed(options.dateOrder);
  settings.continuation = {continuationMarkNamed(options.continuation).value_or(ContinuationMark::any),
                           options.continuationColumn};
  if (settings.format == OutputFormat::modern) settings.pageFiles = options.pageFiles;
  return settings;
}

int runConvert(const ConvertOptions& options, FileSystem& files, const std::function<CalendarDate()>& today,
               std::ostream& errors) {
  try {
    const PageSettings settings = settingsOf(options);
    ReadingReport reading;
    // The classic page reads every line by its own rules, whatever the
    // layout, and shows no summary, so it alone is read for neither.
    const bool classic = settings.format == OutputFormat::classic;
    runNumbered([&] {
      writeOutputs(settings, files, today(), {{settings.format, settings.outputFile}}, nullptr,
                   classic ? nullptr : &reading, classic ? SummaryUse::unused : SummaryUse::counted);
    });
    if (!classic) {
      if (const std::optional<std::string> problem = readingProblem(reading)) {
        errors << "dirlume: " << options.listing << ": " << *problem << readingHint(reading.layout, "--layout ") << '\n';
      }
    }
    return 0;
  } catch (const RunError& error) {
    errors << failureLine(wordsOf(error), {}, hintFor(error, options)) << '\n';
    return error.number();
  }
}

}  // namespace dirlume
