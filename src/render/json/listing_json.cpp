#include "render/json/listing_json.h"

#include "render/json/json_text.h"

#include <array>

namespace dirlume {
namespace {

constexpr std::string_view filesOpen = "\"files\":[\n";
constexpr std::string_view filesClose = "],\n";

std::string dateJson(const std::optional<CalendarDate>& date) {
  return date ? jsonString(isoDateText(*date)) : std::string("null");
}

std::string countsJson(const ListingSummary& summary) {
  return "\"count\":" + std::to_string(summary.files) + ",\"bytes\":" + std::to_string(summary.totalBytes) +
         ",\"newest\":" + dateJson(summary.newest);
}

std::string headingJson(const AreaHeading& area) {
  return "\"name\":" + jsonString(area.name) + ",\"title\":" + jsonString(area.title) +
         ",\"page\":" + jsonString(area.page);
}

}  // namespace

std::string areaJsonStart(const AreaHeading& area) {
  return std::string("{").append(headingJson(area)).append(",\n").append(filesOpen);
}

std::string fileJsonLine(const FileRecord& file, bool first, std::string_view rowPage) {
  std::string line;
  appendFileJsonLine(line, file, first, rowPage);
  return line;
}

void appendFileJsonLine(std::string& out, const FileRecord& file, bool first, std::string_view rowPage) {
  out += first ? "{\"name\":" : ",{\"name\":";
  appendJsonString(out, file.name);
  out += ",\"link\":";
  if (file.link.empty()) {
    out += "null";
  } else {
    // A link is percent-encoded: nothing in it needs escaping.
    out.append(1, '"').append(file.link).append(1, '"');
  }
  if (!rowPage.empty()) {
    out += ",\"permalink\":";
    appendJsonString(out, std::string(rowPage).append(1, '#').append(file.anchor));
  }
  out += ",\"size\":";
  out += file.size ? std::to_string(*file.size) : std::string("null");
  out += ",\"date\":";
  if (file.date) {
    const std::array<char, 10> iso = isoDateChars(*file.date);
    out.append(1, '"').append(iso.data(), iso.size()).append(1, '"');
  } else {
    out += "null";
  }
  if (!file.listedDate.empty()) {
    out += ",\"listedDate\":";
    appendJsonString(out, file.listedDate);
  }
  out += file.offline ? ",\"offline\":true" : ",\"offline\":false";
  if (file.markedNew) out += ",\"new\":true";
  if (file.downloads) out += ",\"downloads\":" + std::to_string(*file.downloads);
  out += ",\"description\":[";
  for (std::size_t at = 0; at < file.description.size(); ++at) {
    if (at > 0) out += ',';
    appendJsonString(out, file.description[at]);
  }
  out += "]}\n";
}

std::string areaJsonEnd(const ListingSummary& summary) {
  return std::string(filesClose).append(countsJson(summary)).append("}\n");
}

std::string siteJson(std::string_view title, const CalendarDate& built, const std::vector<SiteJsonArea>& areas) {
  std::string json = "{\"title\":";
  appendJsonString(json, title);
  json += ",\"generated\":";
  appendJsonString(json, isoDateText(built));
  json += ",\n\"areas\":[\n";
  for (std::size_t at = 0; at < areas.size(); ++at) {
    const SiteJsonArea& area = areas[at];
    json += at == 0 ? "{" : ",{";
    json += headingJson(area.heading);
    json += ",\"json\":";
    appendJsonString(json, area.json);
    json += ",\"description\":";
    appendJsonString(json, area.description);
    json += ',';
    json += area.summary ? countsJson(*area.summary) : std::string("\"count\":null,\"bytes\":null,\"newest\":null");
    json += "}\n";
  }
  json += "]}\n";
  return json;
}

}  // namespace dirlume
