// The cells every modern page writes the same way: the size, the date and
// the description.
#include "render/modern/modern_cells.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "render/size_text.h"
#include "support/written_page.h"

namespace dirlume {
namespace {

TEST(ModernCells, SizeCell) {
  struct Case {
    std::optional<std::int64_t> bytes;
    std::string listed;
    std::string cell;
    Charset charset = Charset::cp437;
  };
  const Case cases[] = {
      {48128, "48128", "<td class=\"size\" data-bytes=\"48128\" title=\"48,128 bytes\">47 KB</td>"},
      {1, "", "<td class=\"size\" data-bytes=\"1\" title=\"1 byte\">1 byte</td>"},
      {3650722201, "", "<td class=\"size\" data-bytes=\"3650722201\" title=\"3,650,722,201 bytes\">3.4 GB</td>"},
      // No number: the column as listed, in code page 437 and escaped.
      {std::nullopt, "<1K>\xe1", "<td class=\"size\">&lt;1K&gt;\xc3\x9f</td>"},
      {std::nullopt, "\x8d\xa5\xe2", "<td class=\"size\">\u041D\u0435\u0442</td>", Charset::cp866},  // "none"
      {std::nullopt, "", "<td class=\"size\"></td>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeSizeCell(page, c.bytes, {c.listed, c.charset}); }), c.cell)
        << c.listed;
  }
}

// The size's three forms are made from one conversion to digits: each one
// checked against a conversion of its own, for every count of digits and
// groups, both signs and the ends of the range.
TEST(ModernCells, SizeCellOfEveryLength) {
  std::vector<std::int64_t> sizes = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                     -1, 0, 1023, 1024};
  for (std::int64_t power = 1; power <= std::numeric_limits<std::int64_t>::max() / 10; power *= 10) {
    for (const std::int64_t near : {power - 1, power, power + 1, 3 * power + 7}) {
      sizes.push_back(near);
      sizes.push_back(-near);
    }
  }
  for (const std::int64_t bytes : sizes) {
    const std::string decimal = std::to_string(bytes);
    // Commas counted from the end, none before the sign.
    const std::size_t digitsFrom = bytes < 0 ? 1 : 0;
    std::string grouped = decimal.substr(0, digitsFrom);
    for (std::size_t at = digitsFrom; at < decimal.size(); ++at) {
      if (at > digitsFrom && (decimal.size() - at) % 3 == 0) grouped.push_back(',');
      grouped.push_back(decimal[at]);
    }
    std::string cell = "<td class=\"size\" data-bytes=\"";
    cell.append(decimal).append("\" title=\"").append(grouped).append(bytes == 1 ? " byte" : " bytes").append("\">");
    cell.append(readableSizeText(bytes).text()).append("</td>");
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeSizeCell(page, bytes); }), cell);
  }
}

TEST(ModernCells, DateCell) {
  struct Case {
    std::optional<CalendarDate> date;
    std::string listed;
    std::string cell;
    Charset charset = Charset::cp437;
  };
  const Case cases[] = {
      {CalendarDate{2002, 1, 15}, "01-15-02", "<td class=\"date\"><time datetime=\"2002-01-15\">01-15-02</time></td>"},
      {CalendarDate{1980, 12, 31}, "", "<td class=\"date\"><time datetime=\"1980-12-31\">12-31-80</time></td>"},
      {CalendarDate{2000, 2, 29}, "", "<td class=\"date\"><time datetime=\"2000-02-29\">02-29-00</time></td>"},
      // Years of fewer digits get leading zeros; one of five keeps its last four.
      {CalendarDate{5, 3, 9}, "", "<td class=\"date\"><time datetime=\"0005-03-09\">03-09-05</time></td>"},
      {CalendarDate{9999, 12, 31}, "", "<td class=\"date\"><time datetime=\"9999-12-31\">12-31-99</time></td>"},
      {CalendarDate{12345, 1, 2}, "", "<td class=\"date\"><time datetime=\"2345-01-02\">01-02-45</time></td>"},
      {std::nullopt, "OFF-LINE", "<td class=\"date\">OFF-LINE</td>"},
      {std::nullopt, "\"soon\"", "<td class=\"date\">&quot;soon&quot;</td>"},
      {std::nullopt, "\x83\x8e\x84", "<td class=\"date\">\u00E2\u00C4\u00E4</td>"},
      {std::nullopt, "\x83\x8e\x84", "<td class=\"date\">\u0413\u041E\u0414</td>", Charset::cp866},  // "year"
      {std::nullopt, "", "<td class=\"date\"></td>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeDateCell(page, c.date, {c.listed, c.charset}); }), c.cell)
        << c.cell;
  }
}

TEST(ModernCells, DescriptionCellOfABoardPage) {
  struct Case {
    std::vector<std::string> lines;
    std::string cell;
  };
  const Case cases[] = {
      {{}, "<td class=\"desc\"></td>"},
      {{"Packers & more"}, "<td class=\"desc\">Packers &amp; more</td>"},
      {{"one", "", "thr\xc3\xa9\x65"}, "<td class=\"desc\">one<br><br>thr\xc3\xa9\x65</td>"},
      // A text that is no UTF-8 is read as code page 437.
      {{"caf\x82"}, "<td class=\"desc\">caf\xc3\xa9</td>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeDescriptionCell(page, c.lines); }), c.cell) << c.cell;
  }
}

}  // namespace
}  // namespace dirlume
