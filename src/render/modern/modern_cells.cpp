#include "render/modern/modern_cells.h"

#include <array>
#include <cstring>

#include "render/html_text.h"
#include "render/size_text.h"
#include "text/decimal_digits.h"

namespace dirlume {
namespace {

constexpr int yearsOfFourDigits = 10000;
constexpr int twoDigitValues = 100;

// A date whose texts are its digits as they are: a year of four, a month and
// a day of two (any other is written as isoDateChars and listingDateChars
// write it).
bool isPlainDate(const CalendarDate& date) {
  return date.year >= 0 && date.year < yearsOfFourDigits && date.month >= 0 && date.month < twoDigitValues &&
         date.day >= 0 && date.day < twoDigitValues;
}

// The two digits of a value below 100.
const char* digitPair(int value) { return digitPairs + 2 * value; }

}  // namespace

void writeSizeCell(OutputWriter& page, std::optional<std::int64_t> bytes, ListedText listed) {
  if (bytes) {
    writeSizeCell(page, *bytes);
    return;
  }
  page.writeText("<td class=\"size\">");
  writeListingHtml(page, listed.text, listed.charset);
  page.writeText("</td>");
}

void writeSizeCell(OutputWriter& page, std::int64_t bytes) {
  char* out = putMarkup(page.room(OutputWriter::roomLimit), "<td class=\"size\" data-bytes=\"");
  const char* const digits = out;
  out = putDecimal(out, bytes);
  const std::string_view decimal(digits, static_cast<std::size_t>(out - digits));
  out = putExactSize(putMarkup(out, "\" title=\""), decimal, bytes);
  out = putReadableSize(putMarkup(out, "\">"), bytes);
  page.wrote(putMarkup(out, "</td>"));
}

void writeDateCell(OutputWriter& page, const std::optional<CalendarDate>& date, ListedText listed) {
  if (date) {
    writeDateCell(page, *date);
    return;
  }
  page.writeText("<td class=\"date\">");
  writeListingHtml(page, listed.text, listed.charset);
  page.writeText("</td>");
}

void writeDateCell(OutputWriter& page, const CalendarDate& date) {
  char* out = putMarkup(page.room(OutputWriter::roomLimit), "<td class=\"date\"><time datetime=\"");
  if (!isPlainDate(date)) {
    const std::array<char, 10> iso = isoDateChars(date);
    const std::array<char, 8> shown = listingDateChars(date);
    out = putMarkup(out, {iso.data(), iso.size()});
    out = putMarkup(out, "\">");
    out = putMarkup(out, {shown.data(), shown.size()});
    page.wrote(putMarkup(out, "</time></td>"));
    return;
  }
  // Each pair of digits looked up once: YYYY-MM-DD">MM-DD-YY.
  const char* const century = digitPair(date.year / twoDigitValues);
  const char* const year = digitPair(date.year % twoDigitValues);
  const char* const month = digitPair(date.month);
  const char* const day = digitPair(date.day);
  const std::array<char, 20> texts = {century[0], century[1], year[0], year[1], '-', month[0], month[1], '-',
                                      day[0],     day[1],     '"',     '>',     month[0], month[1], '-', day[0],
                                      day[1],     '-',        year[0], year[1]};
  std::memcpy(out, texts.data(), texts.size());
  page.wrote(putMarkup(out + texts.size(), "</time></td>"));
}

void writeDescriptionCell(OutputWriter& page, std::span<const std::string> lines) {
  page.writeText(descriptionCellStart);
  DescriptionLines description;
  for (const std::string& line : lines) {
    description.lineStart(page);
    writeSettingHtml(page, line);
  }
  page.writeText("</td>");
}

}  // namespace dirlume
