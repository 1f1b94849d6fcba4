#include "listing/pcboard_reader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "listing/lead_masks.h"
#include "listing/listing_fields.h"
#include "listing/pcboard_columns.h"
#include "text/blanks.h"

namespace dirlume {
namespace {

// What stands in the date columns of a file that cannot be downloaded.
constexpr std::string_view offlineMarks[] = {"OFF-LINE", "DELETED"};
// What stands in the size columns of one.
constexpr std::string_view offlineSizes[] = {"OFFLINE", "OFF-LINE"};

// A free file: no size, no charge.
constexpr std::string_view freeSize = "*";
constexpr char newMark = '*';
constexpr std::size_t tabWidth = 8;

// The index just past the date columns, and where the description starts.
constexpr std::size_t dateColumnsEnd = pcboardDateColumns.first - 1 + pcboardDateColumns.width;
constexpr std::size_t descriptionStart = pcboardDescriptionColumns.first - 1;
// The size columns and the blank before them: a size of nine characters
// ("1,234,567") reaches into column 13.
constexpr PcboardColumns wideSizeColumns{pcboardSizeColumns.first - 1, pcboardSizeColumns.width + 1};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a byte of UTF-8 continues a character rather than starting one.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where a line's columns start, counted from 0: at the same bytes, or in a
// UTF-8 line with characters beyond ASCII at the characters' first bytes.
// Only the fixed columns up to the description's are looked up, so those
// are all that is counted.
class LineColumns {
 public:
  LineColumns(std::string_view line, ColumnUnit unit) : line_(line) {
    if (unit != ColumnUnit::utf8Character) return;
    if (std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      return;
    }
    counted_ = true;
    std::size_t at = 0;
    for (std::size_t column = 0; column < countedColumns; ++column) {
      starts_[column] = at;
      if (at < line.size()) ++at;
      while (at < line.size() && continuesCharacter(line[at])) ++at;
    }
  }

  // The byte at which `column` starts; the line's size past its end.
  std::size_t at(std::size_t column) const {
    if (!counted_ || column >= countedColumns) return std::min(column, line_.size());
    return starts_[column];
  }

  // How many columns the bytes from `from` to `to` take.
  std::size_t width(std::size_t from, std::size_t to) const {
    if (!counted_) return to - from;
    return static_cast<std::size_t>(
        std::count_if(line_.begin() + from, line_.begin() + to, [](char c) { return !continuesCharacter(c); }));
  }

  // The bytes of the line in `range`, as columnsOf gives them.
  std::string_view columns(PcboardColumns range) const {
    if (!counted_) return columnsOf(line_, range);
    const std::size_t from = at(range.first - 1);
    const std::size_t to = range.width == std::string_view::npos ? line_.size() : at(range.first - 1 + range.width);
    return line_.substr(from, to - from);
  }

 private:
  static constexpr std::size_t countedColumns = pcboardDescriptionColumns.first;
  std::string_view line_;
  bool counted_ = false;
  std::size_t starts_[countedColumns];  // set only when counted_
};
bool isDateMark(char c) { return c == '-' || c == '.' || c == '/'; }

bool isOneOf(std::string_view text, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

std::size_t skipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

// The end of the word that starts at `at`.
std::size_t wordEnd(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] != ' ') ++at;
  return at;
}

// Whether `size` is a size column's text: a number of bytes, a free file's
// "*", or OFFLINE.
bool isSizeText(std::string_view size) {
  return listingSize(size) || size == freeSize || isOneOf(size, offlineSizes);
}

// A line's date as it stands and where it ends: the line is a file line
// when the date is date-shaped or an offline mark.
struct DateField {
  std::string_view text;  // blanks trimmed
  std::size_t end;        // just past it
  DateText read;
};

bool isFileDate(const DateField& date) { return date.read.shaped || isOneOf(date.text, offlineMarks); }

// The date in columns 24-31, and the digits that run on past them: a year
// of three digits ("07-23-102") reaches into column 32. A "*" right after a
// date shorter than the columns stays outside it.
DateField columnDate(std::string_view line, const LineColumns& columns, DateOrder order) {
  const std::size_t columnsEnd = columns.at(dateColumnsEnd);
  std::size_t end = columnsEnd;
  if (end < line.size()) {
    while (end < line.size() && isDigit(line[end])) ++end;
  }
  const std::size_t start = columns.at(pcboardDateColumns.first - 1);
  std::string_view text = trimBlanks(line.substr(start, end - start));
  if (text.size() > 1 && text.back() == newMark) {
    text.remove_suffix(1);
    end = static_cast<std::size_t>(text.data() + text.size() - line.data());
  }
  if (text.empty()) return {text, end, {}};
  return {text, end, readPlainDateText(text, order)};
}

// The date word that starts at `at`: digits and the marks "-", "." and "/"
// (an offline mark whole), ended by a blank, a "*" or a "[".
DateField wordDate(std::string_view line, std::size_t at, DateOrder order) {
  std::size_t end = at;
  while (end < line.size() && (isDigit(line[end]) || isDateMark(line[end]))) ++end;
  if (end == at) end = wordEnd(line, at);
  const std::string_view text = line.substr(at, end - at);
  return {text, end, readDateText(text, order)};
}

// The download count "[12]" or "[ 12]" at `at`, after blanks; its end.
std::optional<std::size_t> countEnd(std::string_view line, std::size_t at, std::int64_t& count) {
  at = skipBlanks(line, at);
  if (at == line.size() || line[at] != '[') return std::nullopt;
  std::size_t end = skipBlanks(line, at + 1);
  std::int64_t value = 0;
  const std::size_t digits = end;
  while (end < line.size() && isDigit(line[end]) && end - digits < 18) value = value * 10 + (line[end++] - '0');
  if (end == digits) return std::nullopt;
  end = skipBlanks(line, end);
  if (end == line.size() || line[end] != ']') return std::nullopt;
  count = value;
  return end + 1;
}

// The new mark, the download count and the description after a file line's
// date, which ends at `dateEnd`: the description from `descriptionFrom` at
// the earliest.
void readMarksAndDescription(std::string_view line, std::size_t dateEnd, std::size_t descriptionFrom,
                             ListedFile& file) {
  std::size_t at = dateEnd;
  if (at < line.size() && line[at] == newMark) {
    file.markedNew = true;
    ++at;
  }
  std::int64_t downloads = 0;
  if (const auto end = countEnd(line, at, downloads)) {
    file.downloads = downloads;
    at = *end;
  }
  at = skipBlanks(line, std::max(at, descriptionFrom));
  if (at < line.size()) file.description = line.substr(at);
}

// The fields of a file line whose name, size and date have been found; the
// new mark, the download count and the description follow the date, the
// description from column 33 at the earliest.
void fileOf(std::string_view line, std::string_view name, std::string_view size, const DateField& date,
            std::size_t descriptionFrom, ListedFile& file) {
  file = ListedFile{name, size, date.text, {}, date.read.date, listingSize(size)};
  // A date-shaped text is no offline mark, and a number no offline size.
  file.offline = (!date.read.shaped && isOneOf(date.text, offlineMarks)) || (!file.bytes && isOneOf(size, offlineSizes));
  readMarksAndDescription(line, date.end, descriptionFrom, file);
}

// A name that runs past column 12, with the size and the date after it in
// words of their own.
bool readLongNameFile(std::string_view line, DateOrder order, ListedFile& file) {
  const std::size_t nameEnd = wordEnd(line, 0);
  const std::size_t sizeAt = skipBlanks(line, nameEnd);
  const std::size_t sizeEnd = wordEnd(line, sizeAt);
  const std::string_view size = line.substr(sizeAt, sizeEnd - sizeAt);
  if (!isSizeText(size)) return false;
  const DateField date = wordDate(line, skipBlanks(line, sizeEnd), order);
  if (date.text.empty() || !isFileDate(date)) return false;
  fileOf(line, line.substr(0, nameEnd), size, date, 0, file);
  return true;
}

// The plain shape nearly every file line has, told by the masks of its
// first 32 bytes: a name from column 1 and a blank in column 13, a size of
// digits alone right-aligned in columns 14-21, a date of two digits in
// each group in columns 24-31 and no digit in column 32. Its fields are
// those the general rules below give it, found without a search.
constexpr std::uint32_t bitAt(std::size_t at) { return std::uint32_t{1} << at; }
constexpr std::uint32_t lowBits(std::size_t count) { return (std::uint32_t{1} << count) - 1; }
constexpr std::uint32_t bitsOf(PcboardColumns range) { return lowBits(range.width) << (range.first - 1); }

constexpr std::size_t nameEndBlank = pcboardNameColumns.width;  // column 13
constexpr std::size_t sizeFrom = pcboardSizeColumns.first - 1;
constexpr std::size_t dateFrom = pcboardDateColumns.first - 1;
constexpr std::size_t plainDateLength = pcboardDateColumns.width;
// The marks of a plain date, "01-15-96", and its digits.
constexpr std::size_t firstDateMark = dateFrom + 2;
constexpr std::size_t secondDateMark = dateFrom + 5;
constexpr std::uint32_t plainDateDigits =
    bitsOf(pcboardDateColumns) & ~bitAt(firstDateMark) & ~bitAt(secondDateMark);
static_assert(dateColumnsEnd < leadMaskWidth && descriptionStart <= leadMaskWidth);

// The value of the size columns' eight bytes, blanks before digits: a
// blank's low four bits are 0, a digit's its value.
std::uint64_t sizeColumnsValue(const char* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    // The first byte is the highest digit: pairs, then fours, then eight
    // digits joined in three multiplications.
    std::uint64_t word;
    std::memcpy(&word, bytes, pcboardSizeColumns.width);
    word = ((word & 0x0F0F0F0F0F0F0F0F) * (10 * 256 + 1)) >> 8;
    word = ((word & 0x00FF00FF00FF00FF) * (100 * 65536 + 1)) >> 16;
    return ((word & 0x0000FFFF0000FFFF) * (10000 * 4294967296 + 1)) >> 32;
  } else {
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < pcboardSizeColumns.width; ++at) value = value * 10 + (bytes[at] & 0x0F);
    return value;
  }
}

// The three numbers of a plain date's eight bytes, "01-15-96", as written.
struct PlainDateGroups {
  int first;
  int second;
  int third;
};
PlainDateGroups plainDateGroups(const char* bytes) {
  constexpr std::size_t groupStride = 3;  // two digits and a mark
  if constexpr (std::endian::native == std::endian::little) {
    // The digits' values, the marks' bytes cleared; then each group's first
    // digit times ten plus its second, in the byte of the first.
    std::uint64_t word;
    std::memcpy(&word, bytes, plainDateLength);
    word &= 0x0F0F000F0F000F0F;
    word = word * 10 + (word >> 8);
    constexpr int bitsOfByte = 8;
    constexpr std::uint64_t byteMask = 0xFF;
    return {static_cast<int>(word & byteMask), static_cast<int>((word >> (groupStride * bitsOfByte)) & byteMask),
            static_cast<int>((word >> (2 * groupStride * bitsOfByte)) & byteMask)};
  } else {
    const auto group = [&](std::size_t at) { return (bytes[at] - '0') * 10 + (bytes[at + 1] - '0'); };
    return {group(0), group(groupStride), group(2 * groupStride)};
  }
}

// Every field the reader reads is set in `file`, so that one record serves
// line after line; those it never sets (a files folder's) stay as they are.
bool readPlainFile(std::string_view line, const LeadMasks& masks, DateOrder order, ListedFile& file) {
  constexpr std::uint32_t sizeBits = bitsOf(pcboardSizeColumns);
  const std::uint32_t sizeBlanks = (masks.blanks & sizeBits) >> sizeFrom;
  const std::uint32_t sizeDigits = (masks.digits & sizeBits) >> sizeFrom;
  const bool plain = (masks.blanks & (bitAt(0) | bitAt(nameEndBlank))) == bitAt(nameEndBlank) &&
                     (sizeBlanks | sizeDigits) == lowBits(pcboardSizeColumns.width) && sizeDigits != 0 &&
                     (sizeBlanks & (sizeBlanks + 1)) == 0 &&  // the blanks before the digits only
                     (masks.digits & (plainDateDigits | bitAt(dateColumnsEnd))) == plainDateDigits &&
                     line[firstDateMark] == line[secondDateMark] && isDateMark(line[firstDateMark]);
  if (!plain) return false;
  // The line has its first 32 bytes (the masks are of them), so the fields
  // are cut without a check of the line's size.
  const char* const bytes = line.data();
  const auto leading = static_cast<std::size_t>(std::countr_one(sizeBlanks));
  file.name = {bytes, static_cast<std::size_t>(std::bit_width(~masks.blanks & lowBits(nameEndBlank)))};
  file.size = {bytes + sizeFrom + leading, pcboardSizeColumns.width - leading};
  file.bytes = static_cast<std::int64_t>(sizeColumnsValue(bytes + sizeFrom));
  file.date = {bytes + dateFrom, plainDateLength};
  const PlainDateGroups groups = plainDateGroups(bytes + dateFrom);
  file.listed = plainDateOf(groups.first, groups.second, groups.third, order);
  // A plain size is a number and a plain date a date: never off-line.
  file.offline = false;
  file.markedNew = false;
  file.downloads = std::nullopt;
  // A blank after the date, the description right after it: no marks.
  if (line.size() > descriptionStart && bytes[dateColumnsEnd] == ' ' && bytes[descriptionStart] != ' ' &&
      bytes[descriptionStart] != '[') {
    file.description = {bytes + descriptionStart, line.size() - descriptionStart};
  } else {
    file.description = {};
    readMarksAndDescription(line, dateColumnsEnd, descriptionStart, file);
  }
  return true;
}

bool readFileLine(std::string_view line, DateOrder order, ColumnUnit unit, ListedFile& file) {
  const LineColumns columns(line, unit);
  // A blank in column 13, where nearly every line has one, ends the first
  // word within the name's columns.
  const bool longName = line.size() > pcboardNameColumns.width && line[pcboardNameColumns.width] != ' ' &&
                        line.front() != ' ' && columns.width(0, wordEnd(line, 0)) > pcboardNameColumns.width;
  if (longName && readLongNameFile(line, order, file)) return true;
  const DateField date = columnDate(line, columns, order);
  if (date.text.empty() || !isFileDate(date)) return false;
  const std::string_view size = trimBlanks(columns.columns(longName ? pcboardSizeColumns : wideSizeColumns));
  fileOf(line, trimBlanks(columns.columns(pcboardNameColumns)), size, date, columns.at(descriptionStart), file);
  return true;
}

// The first 32 bytes of a line, where it has them: their masks, and
// whether those bytes are the line's first 32 columns (in a UTF-8 line the
// bytes are columns only while they are ASCII).
struct LineLead {
  LeadMasks masks;
  bool read = false;
  bool columns = false;
};

LineLead leadOf(std::string_view line, ColumnUnit unit) {
  LineLead lead;
  if (line.size() < leadMaskWidth) return lead;
  lead.masks = leadMasksOf(line.data());
  lead.read = true;
  // Column 33 starts after any bytes that continue the character of
  // column 32.
  lead.columns = unit == ColumnUnit::byte ||
                 (lead.masks.high == 0 && (line.size() == leadMaskWidth || !continuesCharacter(line[leadMaskWidth])));
  return lead;
}

// Column 1 and the date columns blank, and no digit after them: no file
// line by any rule.
bool isPlainNoFile(const LineLead& lead) {
  constexpr std::uint32_t blankStart = bitAt(0) | bitsOf(pcboardDateColumns);
  return lead.columns && (lead.masks.blanks & blankStart) == blankStart &&
         (lead.masks.digits & bitAt(dateColumnsEnd)) == 0;
}

// A line read as a file line, in the plain shape where its first 32 bytes
// have it and by the general rules otherwise; true for a file line, its
// fields then in `file`.
bool readAnyFileLine(std::string_view line, const LineLead& lead, DateOrder order, ColumnUnit unit,
                     ListedFile& file) {
  if (lead.columns && readPlainFile(line, lead.masks, order, file)) return true;
  return readFileLine(line, order, unit, file);
}

bool readAnyFileLine(std::string_view line, DateOrder order, ColumnUnit unit, ListedFile& file) {
  const LineLead lead = leadOf(line, unit);
  return !isPlainNoFile(lead) && readAnyFileLine(line, lead, order, unit, file);
}

// A line that starts with "%" or "!": the two differ in one bit alone
// (0x25 and 0x21), so one test tells both.
constexpr char omittedBit = '%' ^ '!';
static_assert((omittedBit & (omittedBit - 1)) == 0);
bool isOmitted(std::string_view line) { return !line.empty() && (line.front() | omittedBit) == '%'; }

// What follows the "|" at `bar`, less one blank after it.
std::string_view textAfterBar(std::string_view line, std::size_t bar) {
  std::string_view text = line.substr(bar + 1);
  if (text.starts_with(' ')) text.remove_prefix(1);
  return text;
}

// Where the "|" of a secondary line stands: the first in a line that
// starts with a blank; none in any other line. Most have theirs in column
// 32 after blanks alone.
std::size_t secondaryBar(std::string_view line, const LineLead& lead) {
  constexpr std::size_t commonBar = dateColumnsEnd;
  if (lead.read && (lead.masks.blanks & lowBits(commonBar)) == lowBits(commonBar) && line[commonBar] == '|') return commonBar;
  return line.starts_with(' ') ? line.find('|') : std::string_view::npos;
}

bool isSecondary(std::string_view line) { return line.starts_with(' ') && line.find('|') != std::string_view::npos; }

}  // namespace

PcboardLine classifyPcboardLine(std::string_view line, DateOrder order, ColumnUnit unit) {
  if (isOmitted(line)) return PcboardLine::omitted;
  ListedFile file;
  if (readAnyFileLine(line, order, unit, file)) return PcboardLine::file;
  if (isSecondary(line)) return PcboardLine::secondary;
  return PcboardLine::heading;
}

ListedFile pcboardFile(std::string_view line, DateOrder order, ColumnUnit unit) {
  ListedFile file;
  if (!readAnyFileLine(line, order, unit, file)) return {};
  return file;
}

std::optional<ListedFile> pcboardFileByRules(std::string_view line, DateOrder order, ColumnUnit unit) {
  ListedFile file;
  if (!readFileLine(line, order, unit, file)) return std::nullopt;
  return file;
}

std::string_view secondaryText(std::string_view line) {
  const std::size_t bar = line.find('|');
  if (bar == std::string_view::npos) return {};
  return textAfterBar(line, bar);
}

std::string_view expandTabs(std::string_view line, std::string& expanded, ColumnUnit unit) {
  if (line.find('\t') == std::string_view::npos) return line;
  expanded.clear();
  std::size_t column = 0;
  for (char c : line) {
    if (c == '\t') {
      const std::size_t blanks = tabWidth - column % tabWidth;
      expanded.append(blanks, ' ');
      column += blanks;
    } else {
      expanded += c;
      if (unit == ColumnUnit::byte || !continuesCharacter(c)) ++column;
    }
  }
  return expanded;
}

void PcboardReader::headerLine(std::string_view line) {
  if (!isOmitted(line)) events_.bannerLine(line);
}

void PcboardReader::bodyLine(std::string_view listed) {
  if (isOmitted(listed)) return;
  const ColumnUnit unit = unit_;
  // Looked for only where the line's reading did not rule a TAB out.
  const std::string_view line =
      lineScan().mayHoldTab && holdsByte(listed, '\t') ? expandTabs(listed, expanded_, unit) : listed;
  const LineLead lead = leadOf(line, unit);
  // One record for every line, not zeroed for each: both ways of reading
  // set every field they read (the general one assigns the record whole).
  if (!isPlainNoFile(lead) && readAnyFileLine(line, lead, order_, unit, file_)) {
    if (inRecord_) tell([](auto& events) { events.fileEnd(); });
    inRecord_ = true;
    tell([this](auto& events) { events.fileStart(file_); });
    return;
  }
  if (const std::size_t bar = secondaryBar(line, lead); bar != std::string_view::npos) {
    if (inRecord_) {
      tell([&](auto& events) { events.descriptionLine(textAfterBar(line, bar)); });
    } else {
      tell([&](auto& events) { events.heading(textAfterBar(line, bar)); });
    }
  } else {
    if (inRecord_) tell([](auto& events) { events.fileEnd(); });
    inRecord_ = false;
    tell([&](auto& events) { events.heading(line); });
  }
}

void PcboardReader::end() {
  if (inRecord_) tell([](auto& events) { events.fileEnd(); });
  inRecord_ = false;
}

}  // namespace dirlume
