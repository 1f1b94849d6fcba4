#include "app/convert_command.h"

#include <filesystem>
#include <new>
#include <string>

#include "app/listing_job.h"
#include "errors/error_messages.h"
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

}  // namespace

PageSettings settingsOf(const ConvertOptions& options) {
  PageSettings settings;
  settings.sourceFile = options.listing;
  settings.pageTitle = options.title;
  settings.backgroundImage = options.background;
  settings.borderWidth = options.border.empty() ? "0" : options.border;
  numberOf(settings.borderWidth, "--border");
  settings.outputFile = options.output;
  settings.fileLinkPrefix = options.linkPrefix;
  settings.backLinkText = options.backText;
  settings.backLinkTarget = options.backLink;
  settings.headerLinesToSkip = numberOf(options.headerLines, "--header-lines");
  settings.format = outputFormatNamed(options.format).value_or(OutputFormat::classic);
  settings.language = options.language;
  settings.linkCase = linkCaseNamed(options.linkCase).value_or(LinkCase::lower);
  settings.listName = std::filesystem::path(options.listing).stem().string();
  return settings;
}

std::string failureLine(int number, std::string_view subject, std::string_view context) {
  std::string line = "dirlume: ";
  if (!context.empty()) line.append(context).append(": ");
  if (!subject.empty()) line.append(subject).append(": ");
  line.append(standardErrorText(number)).append(" (error ").append(std::to_string(number)).append(")");
  return line;
}

int runConvert(const ConvertOptions& options, FileSystem& files, const std::function<CalendarDate()>& today,
               std::ostream& errors) {
  try {
    writePage(settingsOf(options), files, today());
    return 0;
  } catch (const RunError& error) {
    errors << failureLine(error.number(), error.subject()) << '\n';
    return error.number();
  } catch (const std::bad_alloc&) {
    errors << failureLine(outOfStringSpace, {}) << '\n';
    return outOfStringSpace;
  }
}

}  // namespace dirlume
