#include "render/modern/modern_cells.h"

#include <array>
#include <charconv>

#include "render/html_text.h"
#include "render/size_text.h"

namespace dirlume {
namespace {

// The digits of a size in bytes.
struct Digits {
  std::array<char, 24> chars{};
  std::size_t size = 0;
  std::string_view text() const { return {chars.data(), size}; }
};

Digits digitsOf(std::int64_t value) {
  Digits digits;
  digits.size = static_cast<std::size_t>(std::to_chars(digits.chars.begin(), digits.chars.end(), value).ptr -
                                         digits.chars.begin());
  return digits;
}

}  // namespace

void writeSizeCell(OutputWriter& page, std::optional<std::int64_t> bytes, ListedText listed) {
  if (!bytes) {
    page.writeText("<td class=\"size\">");
    writeListingHtml(page, listed.text, listed.charset);
    page.writeText("</td>");
    return;
  }
  page.writeText("<td class=\"size\" data-bytes=\"");
  page.writeText(digitsOf(*bytes).text());
  page.writeText("\" title=\"");
  page.writeText(exactSizeText(*bytes).text());
  page.writeText("\">");
  page.writeText(readableSizeText(*bytes).text());
  page.writeText("</td>");
}

void writeDateCell(OutputWriter& page, const std::optional<CalendarDate>& date, ListedText listed) {
  page.writeText("<td class=\"date\">");
  if (date) {
    const std::array<char, 10> iso = isoDateChars(*date);
    const std::array<char, 8> shown = listingDateChars(*date);
    page.writeText("<time datetime=\"");
    page.writeText({iso.data(), iso.size()});
    page.writeText("\">");
    page.writeText({shown.data(), shown.size()});
    page.writeText("</time>");
  } else {
    writeListingHtml(page, listed.text, listed.charset);
  }
  page.writeText("</td>");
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
