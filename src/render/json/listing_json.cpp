/*
 * Makes the text of the JSON lists by joining pieces, with no JSON tree in between. An area's list
 * comes in parts: areaJsonStart opens the object and its array, the caller writes the file lines,
 * and areaJsonEnd closes both, so only the parts together, in that order, are valid JSON. The
 * site's list is built whole in one string. Both take their counts from countsJson, which keeps
 * the two alike.
 */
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

// Bare members with no braces and no comma at either end, so each caller adds its own. Two files
// of 300 bytes in all with no newest date give "count":2,"bytes":300,"newest":null.
std::string countsJson(const ListingSummary& summary) {
  return "\"count\":" + std::to_string(summary.files) + ",\"bytes\":" + std::to_string(summary.totalBytes) +
         ",\"newest\":" + dateJson(summary.newest);
}

// An empty page is written here as "", while siteJson writes null for it.
std::string headingJson(const AreaHeading& area) {
  return "\"name\":" + jsonString(area.name) + ",\"title\":" + jsonString(area.title) +
         ",\"page\":" + jsonString(area.page);
}

// A file's name, or null for none.
std::string nameOrNull(const std::string& name) { return name.empty() ? std::string("null") : jsonString(name); }

}  // namespace

std::string areaJsonStart(const AreaHeading& area) {
  return std::string("{").append(headingJson(area)).append(",\n").append(filesOpen);
}

namespace {

// The ten characters of an ISO date hold nothing to escape, so they go between the quotes as they
// are.
void appendDateJson(std::string& out, const std::optional<CalendarDate>& date) {
  if (date) {
    const std::array<char, 10> iso = isoDateChars(*date);
    out.append(1, '"').append(iso.data(), iso.size()).append(1, '"');
  } else {
    out += "null";
  }
}

}  // namespace

// ,"archive":{"format":..,"count":..,"cut":..,"members":[..],"diz":[..]}
void appendArchiveJson(std::string& out, const ArchiveRecord& archive) {
  // The text begins with a comma, so the line must already hold a member before it.
  out += ",\"archive\":{\"format\":";
  appendJsonString(out, archive.format);
  out += ",\"count\":" + std::to_string(archive.memberCount);
  out += archive.cut ? ",\"cut\":true" : ",\"cut\":false";
  out += ",\"members\":[";
  for (std::size_t at = 0; at < archive.members.size(); ++at) {
    const MemberRecord& member = archive.members[at];
    // The comma goes before each member but the first, since JSON allows none after the last.
    out += at == 0 ? "{\"name\":" : ",{\"name\":";
    appendJsonString(out, member.name);
    out += ",\"size\":";
    // An unknown size is null, which keeps it apart from a size of 0.
    out += member.size ? std::to_string(*member.size) : std::string("null");
    out += ",\"date\":";
    appendDateJson(out, member.date);
    // Written only for folders: a reader must take a missing "folder" as false.
    if (member.folder) out += ",\"folder\":true";
    out += '}';
  }
  out += "],\"diz\":[";
  for (std::size_t at = 0; at < archive.description.size(); ++at) {
    if (at > 0) out += ',';
    appendJsonString(out, archive.description[at]);
  }
  out += "]}";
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
    json += "\"name\":" + jsonString(area.heading.name) + ",\"title\":" + jsonString(area.heading.title);
    json += ",\"page\":" + nameOrNull(area.heading.page);
    json += ",\"json\":" + nameOrNull(area.json);
    json += ",\"description\":";
    appendJsonString(json, area.description);
    json += ',';
    // An area without a summary still gets the three keys, as nulls, so that every area has the
    // same members.
    json += area.summary ? countsJson(*area.summary) : std::string("\"count\":null,\"bytes\":null,\"newest\":null");
    json += "}\n";
  }
  json += "]}\n";
  return json;
}

}  // namespace dirlume
