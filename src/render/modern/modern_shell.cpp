#include "render/modern/modern_shell.h"

#include <optional>
#include <string>

#include "build_settings.h"
#include "render/date_stamp.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "render/page_defaults.h"
#include "render/modern/modern_assets.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// For a page whose title is left empty: a title element must hold text.
constexpr std::string_view untitledPage = "File listing";
// For a link back whose text is left empty: a link must have a name.
constexpr std::string_view unnamedBackLink = "Back";

std::string_view shownTitle(std::string_view title) {
  return title.find_first_not_of(' ') == std::string_view::npos ? untitledPage : title;
}

// The largest year a <time> element's date can have.
constexpr int largestIsoYear = 9999;

}  // namespace

void checkModernTitle(std::string_view title, const CalendarDate& today) {
  const std::string stamp = "(Last updated on the " + dateStamp(today) + ")";
  if (title.size() + 1 + stamp.size() > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
}

void writeModernHead(OutputWriter& page, std::string_view language, std::string_view title) {
  page.writeText("<!DOCTYPE html>\n<html lang=\"");
  writeSettingHtml(page, language.empty() ? defaultLanguage : language);
  page.writeText(
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  writeSettingHtml(page, shownTitle(title));
  page.writeText("</title>\n<style>");
  page.writeText(modernStyle);
  page.writeText("</style>\n</head>\n<body>\n<main>\n");
}

void writeModernCaption(OutputWriter& page, std::string_view title, const CalendarDate& today) {
  page.writeText("<caption><h1>");
  writeSettingHtml(page, shownTitle(title));
  page.writeText("</h1> <span class=\"updated\">(Last updated on the ");
  const std::string stamp = dateStamp(today);
  if (today.year >= 0 && today.year <= largestIsoYear) {
    page.writeText("<time datetime=\"");
    page.writeText(isoDateText(today));
    page.writeText("\">");
    writeSettingHtml(page, stamp);
    page.writeText("</time>");
  } else {
    writeSettingHtml(page, stamp);
  }
  page.writeText(")</span></caption>");
}

void writeModernBackLink(OutputWriter& page, std::string_view text, std::string_view target) {
  if (text.empty() && target.empty()) return;
  page.writeText("<p class=\"back\"><a href=\"");
  writeLinkPrefix(page, target);
  page.writeText("\">");
  writeSettingHtml(page, text.empty() ? unnamedBackLink : text);
  page.writeText("</a></p>\n");
}

void writeModernEnd(OutputWriter& page) {
  // The credit after the version is markup of the build's own: it opens
  // the author's e-mail link, which is closed here.
  page.writeText("</main>\n<footer><p><a href=\"");
  page.writeText(settings::programHomeAddress);
  page.writeText("\">DIRLUME</a> Version ");
  page.writeText(settings::versionText);
  page.writeText(settings::authorCredit);
  page.writeText("</a><br>Visit our home pages at <a href=\"");
  page.writeText(settings::makerHomeAddress);
  page.writeText("\">");
  page.writeText(settings::makerHomeLabel);
  page.writeText("</a></p></footer>\n<script>");
  page.writeText(modernScript);
  page.writeText("</script>\n</body>\n</html>\n");
}

}  // namespace dirlume
