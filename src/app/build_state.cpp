#include "app/build_state.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "errors/run_error.h"
#include "render/recent_files.h"
#include "system/byte_view.h"

namespace dirlume {
namespace {

// The first line names the layout of the lines after it; a state of any
// other layout is not read.
constexpr std::string_view versionPrefix = "dirlume build state ";
constexpr std::string_view header = "dirlume build state 4";
// The last line: the CRC-32 of every byte before it, in eight hex digits.
constexpr std::string_view checksumLine = "checksum";
constexpr int checksumDigits = 8;
// No line the state writes is longer; a longer one is damage, and is never
// held whole.
constexpr std::size_t longestLine = 256 * 1024;
constexpr std::size_t readPiece = 64 * 1024;
constexpr std::string_view noValue = "-";
constexpr std::string_view areaLine = "area";
constexpr std::string_view recentLine = "recent";
constexpr std::string_view builtLine = "built";
constexpr std::string_view boardLine = "board";
constexpr std::size_t boardFields = 4;
constexpr std::size_t areaFields = 14;
constexpr std::size_t recentFields = 9;  // and one more per description line

// The texts of the state never hold a tab or a line end: names are checked
// by the site file, and listing text is code page 437 decoded into glyphs.
std::vector<std::string_view> fieldsOf(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

bool readNumber(std::string_view text, std::int64_t& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size() && number >= 0;
}

bool readDate(std::string_view text, std::optional<CalendarDate>& date) {
  if (text == noValue) return true;
  date = isoDate(text);
  return date.has_value();
}

std::string dateField(const std::optional<CalendarDate>& date) {
  return date ? isoDateText(*date) : std::string(noValue);
}

void appendField(std::string& text, std::string_view field) { text.append(1, '\t').append(field); }

void appendStamp(std::string& text, const std::optional<FileStamp>& stamp) {
  for (const std::int64_t number : {stamp ? stamp->device : 0, stamp ? stamp->inode : 0, stamp ? stamp->size : 0,
                                    stamp ? stamp->modifiedNanoseconds : 0}) {
    appendField(text, stamp ? std::to_string(number) : std::string(noValue));
  }
}

// A listing's stamp is four fields, each "-" when it is not known.
constexpr std::size_t stampFields = 4;

bool readStamp(const std::vector<std::string_view>& fields, std::size_t first, std::optional<FileStamp>& stamp) {
  if (std::all_of(fields.begin() + static_cast<std::ptrdiff_t>(first),
                  fields.begin() + static_cast<std::ptrdiff_t>(first + stampFields),
                  [](std::string_view field) { return field == noValue; })) {
    return true;
  }
  FileStamp read;
  if (!readNumber(fields[first], read.device) || !readNumber(fields[first + 1], read.inode) ||
      !readNumber(fields[first + 2], read.size) || !readNumber(fields[first + 3], read.modifiedNanoseconds)) {
    return false;
  }
  stamp = read;
  return true;
}

bool readArea(const std::vector<std::string_view>& fields, BuildState& state) {
  if (fields.size() != areaFields || fields[1].empty() || fields[2].empty()) return false;
  AreaRecord record;
  record.page = fields[2];
  if (!readNumber(fields[3], record.summary.files) || !readNumber(fields[4], record.summary.totalBytes) ||
      !readDate(fields[5], record.summary.newest) || !readNumber(fields[6], record.stamp.size) ||
      !readNumber(fields[7], record.stamp.modifiedNanoseconds) || !readDate(fields[8], record.convertedFor) ||
      !readDate(fields[9], record.enoughBefore) || !readStamp(fields, 10, record.listing)) {
    return false;
  }
  return state.areas.emplace(std::string(fields[1]), std::move(record)).second;
}

bool readBoardFile(const std::vector<std::string_view>& fields, BuildState& state) {
  PageStamp stamp;
  if (fields.size() != boardFields || fields[1].empty() || !readNumber(fields[2], stamp.size) ||
      !readNumber(fields[3], stamp.modifiedNanoseconds)) {
    return false;
  }
  return state.boardFiles.emplace(std::string(fields[1]), stamp).second;
}

bool readRecent(const std::vector<std::string_view>& fields, BuildState& state) {
  // No more than the build keeps, which is no more than the pages show.
  if (fields.size() < recentFields || fields.size() > recentFields + descriptionLinesShown) return false;
  auto area = state.areas.find(std::string(fields[1]));
  if (area == state.areas.end() || area->second.recent.size() >= recentFilesKept) return false;
  FileRecord file;
  std::int64_t size = 0;
  if (!readDate(fields[2], file.date) || !file.date) return false;
  if (fields[3] != noValue) {
    if (!readNumber(fields[3], size)) return false;
    file.size = size;
  }
  if (fields[4] != "0" && fields[4] != "1") return false;
  file.offline = fields[4] == "1";
  file.name = fields[5];
  file.link = fields[6];
  // The id of its row and the numbered page that holds it, which the
  // new-files page and the feed link to.
  file.anchor = fields[7];
  std::int64_t page = 0;
  if (!readNumber(fields[8], page) || page < 1) return false;
  file.page = static_cast<std::size_t>(page);
  for (std::size_t at = recentFields; at < fields.size(); ++at) file.description.emplace_back(fields[at]);
  area->second.recent.push_back(std::move(file));
  return true;
}

std::uint32_t checksumOf(std::uint32_t sum, std::string_view bytes) {
  // crc32_z takes any length; the bytes are only read.
  return static_cast<std::uint32_t>(
      ::crc32_z(sum, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::string checksumText(std::uint32_t sum) {
  char digits[checksumDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(sum));
  return digits;
}

// The lines of a state file, told one at a time, each without its line
// end: the version line, the state's lines and the checksum line, which
// must be the last.
class StateLines {
 public:
  explicit StateLines(const std::function<bool(std::string_view)>& wanted) : wanted_(wanted) {}

  // Takes the next line; false once the state cannot be read, for problem().
  bool take(std::string_view line) {
    if (sealed_) return fail(StateProblem::damaged);
    if (!versionRead_) {
      versionRead_ = true;
      if (line != header) {
        return fail(line.starts_with(versionPrefix) ? StateProblem::otherVersion : StateProblem::damaged);
      }
    } else if (line.starts_with(checksumLine) && line.size() == checksumLine.size() + 1 + checksumDigits &&
               line[checksumLine.size()] == '\t') {
      if (line.substr(checksumLine.size() + 1) != checksumText(sum_)) return fail(StateProblem::damaged);
      sealed_ = true;
      return true;
    } else if (!readLine(fieldsOf(line))) {
      return fail(StateProblem::damaged);
    }
    sum_ = checksumOf(checksumOf(sum_, line), "\n");
    return true;
  }
  // Whether the checksum line has been read and matched.
  bool sealed() const { return sealed_; }
  StateProblem problem() const { return problem_; }
  BuildState take() { return std::move(state_); }

 private:
  bool fail(StateProblem problem) {
    problem_ = problem;
    return false;
  }

  bool isWanted(std::string_view area) const { return !wanted_ || wanted_(area); }

  bool readLine(const std::vector<std::string_view>& fields) {
    if (fields[0] == areaLine) return fields.size() > 1 && !isWanted(fields[1]) ? true : readArea(fields, state_);
    if (fields[0] == recentLine) return fields.size() > 1 && !isWanted(fields[1]) ? true : readRecent(fields, state_);
    if (fields[0] == boardLine) return readBoardFile(fields, state_);
    if (fields[0] == builtLine && fields.size() == 2 && !state_.built) {
      state_.built = isoDate(fields[1]);
      return state_.built.has_value();
    }
    return false;
  }

  const std::function<bool(std::string_view)>& wanted_;
  BuildState state_;
  std::uint32_t sum_ = 0;
  bool versionRead_ = false;
  bool sealed_ = false;
  StateProblem problem_ = StateProblem::damaged;
};

}  // namespace

std::string stateText(const BuildState& state) {
  std::string text;
  if (state.built) text.append(builtLine).append(1, '\t').append(isoDateText(*state.built)).append(1, '\n');
  for (const auto& [name, stamp] : state.boardFiles) {
    text.append(boardLine);
    for (const std::string& field : {name, std::to_string(stamp.size), std::to_string(stamp.modifiedNanoseconds)}) {
      appendField(text, field);
    }
    text += '\n';
  }
  for (const auto& [name, record] : state.areas) {
    const ListingSummary& summary = record.summary;
    text.append(areaLine);
    for (const std::string& field : {name, record.page, std::to_string(summary.files), std::to_string(summary.totalBytes),
                                     dateField(summary.newest), std::to_string(record.stamp.size),
                                     std::to_string(record.stamp.modifiedNanoseconds), dateField(record.convertedFor),
                                     dateField(record.enoughBefore)}) {
      appendField(text, field);
    }
    appendStamp(text, record.listing);
    text += '\n';
    for (const FileRecord& file : record.recent) {
      text.append(recentLine);
      for (const std::string& field : {name, dateField(file.date), file.size ? std::to_string(*file.size) : std::string(noValue),
                                       std::string(file.offline ? "1" : "0"), file.name, file.link, file.anchor,
                                       std::to_string(file.page)}) {
        appendField(text, field);
      }
      for (const std::string& line : file.description) appendField(text, line);
      text += '\n';
    }
  }
  return sealedStateText(text);
}

std::string sealedStateText(std::string_view lines) {
  std::string text(header);
  text += '\n';
  text.append(lines);
  const std::string sum = checksumText(checksumOf(0, text));
  text.append(checksumLine).append(1, '\t').append(sum).append(1, '\n');
  return text;
}


StateReading readState(ByteSource& source, const std::function<bool(std::string_view)>& wanted) {
  StateLines lines(wanted);
  std::string pending;
  std::array<char, readPiece> piece{};
  try {
    for (std::size_t count = source.read(piece.data(), piece.size()); count > 0;
         count = source.read(piece.data(), piece.size())) {
      std::string_view bytes(piece.data(), count);
      for (std::size_t end = bytes.find('\n'); end != std::string_view::npos; end = bytes.find('\n')) {
        if (pending.size() + end > longestLine) return {{}, StateProblem::damaged};
        pending.append(bytes.substr(0, end));
        if (!lines.take(pending)) return {{}, lines.problem()};
        pending.clear();
        bytes.remove_prefix(end + 1);
      }
      if (pending.size() + bytes.size() > longestLine) return {{}, StateProblem::damaged};
      pending.append(bytes);
    }
  } catch (const RunError&) {
    return {{}, StateProblem::damaged};
  } catch (const std::bad_alloc&) {
    return {{}, StateProblem::damaged};
  }
  // A last line without its line end was cut off.
  if (!pending.empty() || !lines.sealed()) return {{}, lines.problem()};
  return {lines.take(), StateProblem::none};
}

StateReading parseState(std::string_view text) {
  ByteView source(text);
  return readState(source);
}

}  // namespace dirlume
