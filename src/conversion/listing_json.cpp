#include "conversion/listing_json.h"

#include "conversion/json_text.h"

namespace dirlume {
namespace {

constexpr std::string_view filesOpen = "\"files\":[\n";
constexpr std::string_view filesClose = "],\n";
// How much of an area's JSON is read at a time.
constexpr std::size_t readChunk = 64 * 1024;

std::string dateJson(const std::optional<ListingDate>& date) {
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

std::string fileJsonLine(const FileRecord& file, std::string_view area, bool first) {
  std::string line = first ? "{" : ",{";
  line += "\"area\":" + jsonString(area);
  line += ",\"name\":" + jsonString(file.name);
  line += ",\"link\":" + (file.link.empty() ? std::string("null") : jsonString(file.link));
  line += ",\"size\":" + (file.size ? std::to_string(*file.size) : std::string("null"));
  line += ",\"date\":" + dateJson(file.date);
  line += std::string(",\"offline\":") + (file.offline ? "true" : "false");
  line += ",\"description\":[";
  for (std::size_t at = 0; at < file.description.size(); ++at) {
    if (at > 0) line += ',';
    line += jsonString(file.description[at]);
  }
  line += "]}\n";
  return line;
}

std::string areaJsonEnd(const ListingSummary& summary) { return std::string(filesClose) + countsJson(summary) + "}\n"; }

std::optional<std::string_view> fileLinesOf(std::string_view areaJson) {
  const std::size_t open = areaJson.find(filesOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view rest = areaJson.substr(open + filesOpen.size());
  if (rest.starts_with(filesClose)) return rest.substr(0, 0);
  // The close stands at the start of a line: file lines never hold a line end.
  const std::size_t close = rest.find(std::string("\n").append(filesClose));
  if (close == std::string_view::npos) return std::nullopt;
  return rest.substr(0, close + 1);
}

bool copyFileLines(ByteSource& areaJson, PageWriter& out, bool first) {
  // Only whole lines are written, each one file, so that what is written
  // stays a well-formed list even when the file turns out to be cut short.
  bool needsComma = !first;
  bool copied = false;
  bool inFiles = false;
  std::string line;
  std::string buffer(readChunk, '\0');
  for (std::size_t count; (count = areaJson.read(buffer.data(), buffer.size())) != 0;) {
    std::string_view chunk(buffer.data(), count);
    for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos; chunk.remove_prefix(end + 1)) {
      line.append(chunk.substr(0, end + 1));
      if (!inFiles) {
        inFiles = line == filesOpen;
      } else if (line == filesClose) {
        return copied;
      } else {
        if (needsComma && line.front() == '{') out.writeText(",");
        needsComma = false;
        out.writeText(line);
        copied = true;
      }
      line.clear();
    }
    line.append(chunk);
  }
  return false;
}

std::string siteJsonStart(std::string_view title, const ListingDate& built, const std::vector<SiteJsonArea>& areas) {
  std::string json = "{\"title\":" + jsonString(title) + ",\"generated\":" + jsonString(isoDateText(built)) +
                     ",\n\"areas\":[\n";
  for (std::size_t at = 0; at < areas.size(); ++at) {
    const SiteJsonArea& area = areas[at];
    json += at == 0 ? "{" : ",{";
    json += headingJson(area.heading) + ",\"json\":" + jsonString(area.json) +
            ",\"description\":" + jsonString(area.description) + ",";
    json += area.summary ? countsJson(*area.summary) : std::string("\"count\":null,\"bytes\":null,\"newest\":null");
    json += "}\n";
  }
  json += "],\n";
  json += filesOpen;
  return json;
}

std::string_view siteJsonEnd() { return "]}\n"; }

std::string siteJson(std::string_view title, const ListingDate& built, const std::vector<SiteJsonArea>& areas,
                     const std::vector<std::string>& fileLines) {
  std::string json = siteJsonStart(title, built, areas);
  bool first = true;
  for (const std::string& lines : fileLines) {
    if (lines.empty()) continue;
    // Each area's first line has no comma before it; here one is needed.
    if (!first && lines.front() == '{') json += ',';
    json += lines;
    first = false;
  }
  json += siteJsonEnd();
  return json;
}

}  // namespace dirlume
