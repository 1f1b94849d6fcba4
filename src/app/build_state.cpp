#include "app/build_state.h"

#include <charconv>
#include <vector>

namespace dirlume {
namespace {

constexpr std::string_view header = "dirlume build state 1";
constexpr std::string_view noDate = "-";
constexpr std::size_t fieldCount = 7;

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

}  // namespace

std::string stateText(const BuildState& state) {
  std::string text(header);
  text += '\n';
  for (const auto& [name, record] : state) {
    const ListingSummary& summary = record.summary;
    text.append(name).append(1, '\t').append(record.page).append(1, '\t');
    text.append(std::to_string(summary.files)).append(1, '\t').append(std::to_string(summary.totalBytes));
    text.append(1, '\t').append(summary.newest ? isoDateText(*summary.newest) : std::string(noDate));
    text.append(1, '\t').append(std::to_string(record.stamp.size));
    text.append(1, '\t').append(std::to_string(record.stamp.modifiedNanoseconds)).append(1, '\n');
  }
  return text;
}

BuildState parseState(std::string_view text) {
  BuildState state;
  const std::size_t firstEnd = text.find('\n');
  if (firstEnd == std::string_view::npos || text.substr(0, firstEnd) != header) return state;
  text.remove_prefix(firstEnd + 1);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A last line without its line end was cut off.
    if (end == std::string_view::npos) break;
    const std::vector<std::string_view> fields = fieldsOf(text.substr(0, end));
    text.remove_prefix(end + 1);
    if (fields.size() != fieldCount || fields[0].empty() || fields[1].empty()) continue;
    AreaRecord record;
    record.page = fields[1];
    const bool numbers = readNumber(fields[2], record.summary.files) &&
                         readNumber(fields[3], record.summary.totalBytes) &&
                         readNumber(fields[5], record.stamp.size) &&
                         readNumber(fields[6], record.stamp.modifiedNanoseconds);
    if (!numbers) continue;
    if (fields[4] != noDate) {
      record.summary.newest = isoDate(fields[4]);
      if (!record.summary.newest) continue;
    }
    state.emplace(std::string(fields[0]), std::move(record));
  }
  return state;
}

}  // namespace dirlume
