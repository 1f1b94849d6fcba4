#include "render/modern/modern_cells.h"

#include <array>

#include "render/html_text.h"
#include "render/size_text.h"
#include "text/decimal_digits.h"

namespace dirlume {
namespace {

constexpr unsigned yearDigits = 4;
constexpr int yearsOfFourDigits = 10000;
constexpr int twoDigitValues = 100;

// A date whose texts are its digits as they are: a year of four, a month and
// a day of two (any other is written as isoDateChars and listingDateChars
// write it).
bool isPlainDate(const CalendarDate& date) {
  return date.year >= 0 && date.year < yearsOfFourDigits && date.month >= 0 && date.month < twoDigitValues &&
         date.day >= 0 && date.day < twoDigitValues;
}

// The two digits of a day, a month or a year's last two (below 100).
char* putTwoDigits(char* out, int value) { return putDigits(out, static_cast<std::uint64_t>(value), 2); }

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
  char* out = putMarkup(page.room(), "<td class=\"size\" data-bytes=\"");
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
  char* out = putMarkup(page.room(), "<td class=\"date\"><time datetime=\"");
  if (!isPlainDate(date)) {
    const std::array<char, 10> iso = isoDateChars(date);
    const std::array<char, 8> shown = listingDateChars(date);
    out = putMarkup(out, {iso.data(), iso.size()});
    out = putMarkup(out, "\">");
    out = putMarkup(out, {shown.data(), shown.size()});
    page.wrote(putMarkup(out, "</time></td>"));
    return;
  }
  out = putDigits(out, static_cast<std::uint64_t>(date.year), yearDigits);
  *out++ = '-';
  out = putTwoDigits(out, date.month);
  *out++ = '-';
  out = putTwoDigits(out, date.day);
  out = putMarkup(out, "\">");
  out = putTwoDigits(out, date.month);
  *out++ = '-';
  out = putTwoDigits(out, date.day);
  *out++ = '-';
  out = putTwoDigits(out, date.year % twoDigitValues);
  page.wrote(putMarkup(out, "</time></td>"));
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
