#include "listing/synchronet_json_reader.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>


namespace dirlume {
namespace {

using Json = nlohmann::json;

// The last second of 9999-12-31: dates beyond it have no four-digit year.
constexpr std::int64_t latestTime = 253402300799;


// The member `key` of `object` when it is a string.
std::optional<std::string_view> stringMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get_ref<const std::string&>();
}

// The member `key` of `object` when it is a whole number from 0 to `largest`.
std::optional<std::int64_t> countMember(const Json& object, const char* key, std::int64_t largest) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (found->is_number_unsigned()) {
    const auto value = found->get<std::uint64_t>();
    if (value <= static_cast<std::uint64_t>(largest)) return static_cast<std::int64_t>(value);
  } else if (found->is_number_integer()) {
    const auto value = found->get<std::int64_t>();
    if (value >= 0 && value <= largest) return value;
  }
  return std::nullopt;
}

CalendarDate dateOfTime(std::int64_t seconds) {
  using namespace std::chrono;
  const year_month_day day{floor<days>(sys_seconds{seconds * 1s})};
  return {static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
          static_cast<int>(static_cast<unsigned>(day.day()))};
}

// The extended description's lines: parted by LF, a CR before it dropped,
// and an empty piece after the last line end left out.
std::vector<std::string> extendedLines(std::string_view text, const CharsetEncoder& encoder) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(encoder.encode(line));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The file of an object of the list, told to `events`; nothing for an
// object with no name.
void tellFile(const Json& entry, const CharsetEncoder& text, ListingEvents& events) {
  const std::optional<std::string_view> name = stringMember(entry, "name");
  if (!name) return;
  const std::string nameText = text.encode(*name);
  const std::string description = text.encode(stringMember(entry, "desc").value_or(""));
  ListedFile file;
  file.name = nameText;
  file.description = description;
  file.bytes = countMember(entry, "size", std::numeric_limits<std::int64_t>::max());
  const std::string sizeText = file.bytes ? std::to_string(*file.bytes) : std::string();
  file.size = sizeText;
  std::optional<std::int64_t> time = countMember(entry, "time", latestTime);
  if (!time) time = countMember(entry, "added", latestTime);
  std::string dateText;
  if (time) {
    file.listed = dateOfTime(*time);
    dateText = isoDateText(*file.listed);
  }
  file.date = dateText;
  events.fileStart(file);
  for (const std::string& line : extendedLines(stringMember(entry, "extdesc").value_or(""), text)) {
    events.descriptionLine(line);
  }
  events.fileEnd();
}

}  // namespace

void SynchronetJsonReader::bodyLine(std::string_view line) {
  if (tooLong_) return;
  if (body_.size() + line.size() + 1 > largestJsonList) {
    tooLong_ = true;
    std::string().swap(body_);
    return;
  }
  body_.append(line).append(1, '\n');
}

void SynchronetJsonReader::end() {
  if (tooLong_) return;
  const std::string body = std::move(body_);
  std::string().swap(body_);
  if (end_ == JsonListEnd::whole && !Json::accept(body)) return;
  // Each object of the array is told as it is parsed and then dropped, so
  // that the list is never held whole; a parse that fails at a cut has
  // told the objects before it.
  bool isList = false;
  const Json::parser_callback_t take = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (depth == 0) {
      isList = isList || event == Json::parse_event_t::array_start;
      return isList;
    }
    if (!isList) return false;
    if (depth > 1) return true;
    if (event == Json::parse_event_t::object_end && parsed.is_object()) tellFile(parsed, text_, events_);
    return event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
  };
  std::ignore = Json::parse(body, take, false);
}


}  // namespace dirlume
