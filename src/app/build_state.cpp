#include "app/build_state.h"

#include <charconv>
#include <set>
#include <vector>

namespace dirlume {
namespace {

constexpr std::string_view header = "dirlume build state 2";
constexpr std::string_view noValue = "-";
constexpr std::string_view areaLine = "area";
constexpr std::string_view recentLine = "recent";
constexpr std::string_view builtLine = "built";
constexpr std::string_view boardLine = "board";
constexpr std::size_t boardFields = 4;
constexpr std::size_t areaFields = 8;
constexpr std::size_t recentFields = 7;  // and one more per description line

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

bool readArea(const std::vector<std::string_view>& fields, BuildState& state) {
  if (fields.size() != areaFields || fields[1].empty() || fields[2].empty()) return false;
  AreaRecord record;
  record.page = fields[2];
  if (!readNumber(fields[3], record.summary.files) || !readNumber(fields[4], record.summary.totalBytes) ||
      !readDate(fields[5], record.summary.newest) || !readNumber(fields[6], record.stamp.size) ||
      !readNumber(fields[7], record.stamp.modifiedNanoseconds)) {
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
  if (fields.size() < recentFields) return false;
  auto area = state.areas.find(std::string(fields[1]));
  if (area == state.areas.end()) return false;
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
  for (std::size_t at = recentFields; at < fields.size(); ++at) file.description.emplace_back(fields[at]);
  area->second.recent.push_back(std::move(file));
  return true;
}

}  // namespace

std::string stateText(const BuildState& state) {
  std::string text(header);
  text += '\n';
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
                                     std::to_string(record.stamp.modifiedNanoseconds)}) {
      appendField(text, field);
    }
    text += '\n';
    for (const FileRecord& file : record.recent) {
      text.append(recentLine);
      for (const std::string& field : {name, dateField(file.date), file.size ? std::to_string(*file.size) : std::string(noValue),
                                       std::string(file.offline ? "1" : "0"), file.name, file.link}) {
        appendField(text, field);
      }
      for (const std::string& line : file.description) appendField(text, line);
      text += '\n';
    }
  }
  return text;
}

BuildState parseState(std::string_view text) {
  BuildState state;
  std::set<std::string, std::less<>> damaged;
  const std::size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos || text.substr(0, firstEnd) != header) return state;
  text.remove_prefix(firstEnd + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::vector<std::string_view> fields = fieldsOf(text.substr(0, end));
    if (end == std::string_view::npos) {
      // A last line without its line end was cut off.
      if (fields.size() > 1) damaged.emplace(fields[1]);
      break;
    }
    text.remove_prefix(end + 1);
    // A line that cannot be read is left out, and an area whose recent
    // files cannot all be read is left out whole, to be converted again.
    if (fields[0] == areaLine) {
      readArea(fields, state);
    } else if (fields[0] == recentLine) {
      if (!readRecent(fields, state) && fields.size() > 1) damaged.emplace(fields[1]);
    } else if (fields[0] == boardLine) {
      readBoardFile(fields, state);
    } else if (fields[0] == builtLine && fields.size() == 2) {
      state.built = isoDate(fields[1]);
    }
  }
  for (const auto& name : damaged) state.areas.erase(std::string(name));
  return state;
}

}  // namespace dirlume
