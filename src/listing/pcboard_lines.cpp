/*
 * Sorts single listing lines by kind and cuts out their fields as views into the caller's line, so
 * nothing is copied. PcboardFeed classifies each body line first, then calls pcboardFile or
 * secondaryText to match. No state passes from one line to the next.
 */
#include "listing/pcboard_lines.h"

namespace dirlume {
namespace {

// The columns of a file line, counted from 1.
struct Columns {
  std::size_t first;
  std::size_t width;
};
constexpr Columns nameColumns{1, 12};
constexpr Columns sizeColumns{14, 8};
constexpr Columns dateColumns{24, 8};
constexpr std::size_t descriptionColumn = 33;

// What stands in the date columns of a file that cannot be downloaded.
constexpr std::string_view offlineMarks[] = {"OFF-LINE", "DELETED"};

std::string_view columns(std::string_view line, Columns range) {
  // substr throws when its start lies beyond the end; {14, 8} takes indexes 13 to 20.
  if (line.size() < range.first) return {};
  return line.substr(range.first - 1, range.width);
}

std::string_view trimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // For blanks alone, substr(npos) would throw.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isOfflineMark(std::string_view text) {
  for (std::string_view mark : offlineMarks) {
    if (text == mark) return true;
  }
  return false;
}

}  // namespace

PcboardLine classifyPcboardLine(std::string_view line) {
  // Comes first, so a date in columns 24-31 cannot make such a line a file.
  if (line.starts_with('%') || line.starts_with('!')) return PcboardLine::omitted;
  const std::string_view date = columns(line, dateColumns);
  // Wins over a leading blank with a "|".
  if (listingDate(date) || isOfflineMark(trimBlanks(date))) return PcboardLine::file;
  if (line.starts_with(' ') && line.find('|') != std::string_view::npos) return PcboardLine::secondary;
  return PcboardLine::heading;
}

PcboardFile pcboardFile(std::string_view line) {
  const std::string_view date = columns(line, dateColumns);
  const std::string_view size = trimBlanks(columns(line, sizeColumns));
  return {trimBlanks(columns(line, nameColumns)), size, trimBlanks(date),
          line.size() < descriptionColumn ? std::string_view{} : line.substr(descriptionColumn - 1), listingDate(date),
          listingSize(size)};
}

std::string_view secondaryText(std::string_view line) {
  // Later bars stay in the text: " a|b|c" gives "b|c".
  const std::size_t bar = line.find('|');
  return bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
}

}  // namespace dirlume
