// The cells the modern pages share, the listing page with the index and the
// new-files page: the size, the date and the description. The listing page
// writes them once per file, so none makes a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "system/output_writer.h"
#include "text/calendar_date.h"
#include "text/charsets.h"

namespace dirlume {

// A column as the listing spells it, and the charset it is read in. The
// board pages have no such text.
struct ListedText {
  std::string_view text;
  Charset charset = Charset::cp437;
};

// <td class="size" data-bytes="48128" title="48,128 bytes">47 KB</td> for a
// size in bytes; without one, the size as listed in <td class="size">.
void writeSizeCell(OutputWriter& page, std::optional<std::int64_t> bytes, ListedText listed = {});
void writeSizeCell(OutputWriter& page, std::int64_t bytes);
// The same cell of a size put at `out`, which has sizeCellRoom bytes; gives
// its end.
inline constexpr std::size_t sizeCellRoom = 160;
char* putSizeCell(char* out, std::int64_t bytes);

// <td class="date"><time datetime="2002-01-15">01-15-02</time></td> for a
// date; without one, the date column as listed (such as "OFF-LINE") in
// <td class="date">.
void writeDateCell(OutputWriter& page, const std::optional<CalendarDate>& date, ListedText listed = {});
void writeDateCell(OutputWriter& page, const CalendarDate& date);
// The same cell of a date put at `out`, which has dateCellRoom bytes; gives
// its end.
inline constexpr std::size_t dateCellRoom = 96;
char* putDateCell(char* out, const CalendarDate& date);

inline constexpr std::string_view descriptionCellStart = "<td class=\"desc\">";

// The lines of one description cell, a <br> between each two: lineStart
// goes before the text of every line, the first included. The listing page
// writes each line's text itself, listing text with its colour codes, as
// the lines are read; writeDescriptionCell writes the board pages' texts.
class DescriptionLines {
 public:
  void lineStart(OutputWriter& page) {
    if (lines_ > 0) page.writeText("<br>");
    ++lines_;
  }

 private:
  std::size_t lines_ = 0;  // lines of the cell so far
};

// A board page's description cell whole: the lines, records' or settings'
// texts (writeSettingHtml), in <td class="desc">.
void writeDescriptionCell(OutputWriter& page, std::span<const std::string> lines);

}  // namespace dirlume
