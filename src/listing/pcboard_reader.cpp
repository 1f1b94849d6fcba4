#include "listing/pcboard_reader.h"

#include "listing/listing_fields.h"
#include "listing/pcboard_columns.h"
#include "text/blanks.h"

namespace dirlume {
namespace {

// What stands in the date columns of a file that cannot be downloaded.
constexpr std::string_view offlineMarks[] = {"OFF-LINE", "DELETED"};

bool isOfflineMark(std::string_view text) {
  for (std::string_view mark : offlineMarks) {
    if (text == mark) return true;
  }
  return false;
}

}  // namespace

PcboardLine classifyPcboardLine(std::string_view line) {
  if (line.starts_with('%') || line.starts_with('!')) return PcboardLine::omitted;
  const std::string_view date = columnsOf(line, pcboardDateColumns);
  if (listingDate(date) || isOfflineMark(trimBlanks(date))) return PcboardLine::file;
  if (line.starts_with(' ') && line.find('|') != std::string_view::npos) return PcboardLine::secondary;
  return PcboardLine::heading;
}

ListedFile pcboardFile(std::string_view line) {
  const std::string_view date = columnsOf(line, pcboardDateColumns);
  const std::string_view size = trimBlanks(columnsOf(line, pcboardSizeColumns));
  ListedFile file{trimBlanks(columnsOf(line, pcboardNameColumns)), size, trimBlanks(date),
                  columnsOf(line, pcboardDescriptionColumns), listingDate(date), listingSize(size)};
  file.offline = !file.listed;
  return file;
}

std::string_view secondaryText(std::string_view line) {
  const std::size_t bar = line.find('|');
  return bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
}

void PcboardReader::headerLine(std::string_view line) {
  if (classifyPcboardLine(line) != PcboardLine::omitted) events_.bannerLine(line);
}

void PcboardReader::bodyLine(std::string_view line) {
  const PcboardLine kind = classifyPcboardLine(line);
  if (kind == PcboardLine::omitted) return;
  if (kind == PcboardLine::secondary) {
    if (inRecord_) {
      events_.descriptionLine(secondaryText(line));
    } else {
      events_.heading(secondaryText(line));
    }
    return;
  }
  if (inRecord_) events_.fileEnd();
  inRecord_ = kind == PcboardLine::file;
  if (inRecord_) {
    events_.fileStart(pcboardFile(line));
  } else {
    events_.heading(line);
  }
}

void PcboardReader::end() {
  if (inRecord_) events_.fileEnd();
  inRecord_ = false;
}

}  // namespace dirlume
