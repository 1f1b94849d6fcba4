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

// A plain date's cell, its digits put in from dateCentury on.
constexpr std::string_view dateCellForm = "<td class=\"date\"><time datetime=\"0000-00-00\">00-00-00</time></td>";
constexpr std::size_t dateCentury = dateCellForm.find('0');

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

char* putSizeCell(char* out, std::int64_t bytes) {
  // The digits made once, as groups of three, and each group put in both
  // its places in one pass: the size's decimal digits and its exact size
  // (and, below 1 KB, its readable one, copied from the first).
  constexpr std::string_view cellStart = "<td class=\"size\" data-bytes=\"";
  constexpr std::string_view betweenForms = "\" title=\"";
  const SizeGroups split = sizeGroups(bytes);
  out = putMarkup(out, cellStart);
  char* const digits = out;
  unsigned firstCount = 0;
  const char* const first = groupDigits(split.groups[split.count - 1], firstCount);
  const std::size_t sign = split.negative ? 1 : 0;
  const std::size_t digitCount = sign + firstCount + 3 * (split.count - 1);
  char* exact = digits + digitCount + betweenForms.size();
  char* decimal = digits;
  if (split.negative) {
    *decimal++ = '-';
    *exact++ = '-';
  }
  std::memcpy(decimal, first, groupEntryBytes);
  std::memcpy(exact, first, groupEntryBytes);
  decimal += firstCount;
  exact += firstCount;
  for (unsigned at = split.count - 1; at-- > 0;) {
    const char* const group = digitGroups.data() + groupEntryBytes * split.groups[at];
    std::memcpy(decimal, group + 1, groupEntryBytes);  // its digits, and a byte the next overwrites
    std::memcpy(exact, group, groupEntryBytes);        // the comma and its digits
    decimal += groupEntryBytes - 1;
    exact += groupEntryBytes;
  }
  // The moves put up to 3 bytes past the digits, which the text between
  // the forms takes again.
  std::memcpy(decimal, betweenForms.data(), betweenForms.size());
  out = putBytesWord(exact, bytes);
  out = putReadableSize(putMarkup(out, "\">"), bytes, {digits, digitCount});
  return putMarkup(out, "</td>");
}

void writeSizeCell(OutputWriter& page, std::int64_t bytes) {
  page.wrote(putSizeCell(page.room(sizeCellRoom), bytes));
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

char* putDateCell(char* out, const CalendarDate& date) {
  if (!isPlainDate(date)) {
    const std::array<char, 10> iso = isoDateChars(date);
    const std::array<char, 8> shown = listingDateChars(date);
    out = putMarkup(out, "<td class=\"date\"><time datetime=\"");
    out = putMarkup(out, {iso.data(), iso.size()});
    out = putMarkup(out, "\">");
    out = putMarkup(out, {shown.data(), shown.size()});
    return putMarkup(out, "</time></td>");
  }
  // The whole cell in one move, then each pair of digits looked up once and
  // put in its places: YYYY-MM-DD">MM-DD-YY.
  std::memcpy(out, dateCellForm.data(), dateCellForm.size());
  const auto put = [out](std::size_t at, const char* pair) { std::memcpy(out + at, pair, 2); };
  const char* const year = digitPair(date.year % twoDigitValues);
  const char* const month = digitPair(date.month);
  const char* const day = digitPair(date.day);
  put(dateCentury, digitPair(date.year / twoDigitValues));
  put(dateCentury + 2, year);
  put(dateCentury + 5, month);
  put(dateCentury + 8, day);
  put(dateCentury + 12, month);
  put(dateCentury + 15, day);
  put(dateCentury + 18, year);
  return out + dateCellForm.size();
}

void writeDateCell(OutputWriter& page, const CalendarDate& date) {
  page.wrote(putDateCell(page.room(dateCellRoom), date));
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
