// Fuzzing the JSON list: any bytes as the fields of a listing's files, in
// any charset and link case, written into the list straight from the
// listing's bytes (a board's or `convert`'s), must parse as JSON and say of each file what its record
// says (the same decoding, codes, macros, blanks, escapes, link and
// permalink); and the record's texts must be what the page's helpers make
// of the same bytes one at a time.
//
// Input layout: byte 0 picks the charset, the link case, whether the list
// is a board's and whether it links to a modern page's rows; the rest is one file after another,
// parted by 0xFE. Each file's first byte holds its flags (off-line, marked
// new, not on disk, a date, a size); its bytes after that are its fields
// parted by 0xFD: name, date text, first description line, the name on
// disk, then further description lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_require.h"
#include "fuzz_string_sink.h"
#include "render/file_records.h"
#include "render/json/json_list.h"
#include "render/link_address.h"
#include "render/pcboard_text.h"
#include "system/byte_stream.h"
#include "system/output_writer.h"

namespace {

using dirlume::fuzz::require;
using dirlume::fuzz::StringSink;

constexpr char fileSeparator = '\xFE';
constexpr char fieldSeparator = '\xFD';

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  parts.push_back(text);
  return parts;
}

struct ToldFile {
  dirlume::ListedFile file;
  std::vector<std::string_view> more;
};

void tell(dirlume::ListingEvents& events, const std::vector<ToldFile>& files) {
  for (const ToldFile& told : files) {
    events.fileStart(told.file);
    for (std::string_view line : told.more) events.descriptionLine(line);
    events.fileEnd();
  }
}

class Kept final : public dirlume::FileListener {
 public:
  void file(const dirlume::FileRecord& record) override { records.push_back(record); }
  std::vector<dirlume::FileRecord> records;
};

// The record's texts as the page's helpers make them, one at a time.
void requirePlainTexts(const dirlume::FileRecord& record, const ToldFile& told,
                       const dirlume::PageSettings& settings) {
  std::string text;
  dirlume::appendPlainText(text, told.file.name, settings.charset, true);
  require(record.name == text, "the name as plain text", text);
  std::vector<std::string> lines;
  dirlume::appendPlainText(text, told.file.description, settings.charset, true);
  if (!text.empty()) lines.push_back(text);
  for (std::string_view line : told.more) {
    dirlume::appendPlainText(text, line, settings.charset, true, dirlume::PlainBlanks::trailing);
    lines.push_back(text);
  }
  require(record.description == lines, "the description as plain text", record.name);
  std::string link;
  if (!told.file.offline && !told.file.unavailable && !told.file.name.empty()) {
    link = dirlume::encodedLinkPrefix(settings.fileLinkPrefix);
    if (told.file.diskName.empty()) {
      dirlume::appendLinkName(link, told.file.name, settings.linkCase, settings.charset);
    } else {
      dirlume::appendLinkName(link, told.file.diskName, dirlume::LinkCase::asIs, settings.charset);
    }
  }
  require(record.link == link, "the link as the page's helper encodes it", link);
}

nlohmann::json expectedLine(const dirlume::FileRecord& record, const std::string& rowPage) {
  nlohmann::json line = {{"name", record.name}};
  line["link"] = record.link.empty() ? nlohmann::json() : nlohmann::json(record.link);
  if (!rowPage.empty()) line["permalink"] = rowPage + "#" + record.anchor;
  line["size"] = record.size ? nlohmann::json(*record.size) : nlohmann::json();
  line["date"] = record.date ? nlohmann::json(dirlume::isoDateText(*record.date)) : nlohmann::json();
  if (!record.listedDate.empty()) line["listedDate"] = record.listedDate;
  line["offline"] = record.offline;
  if (record.unavailable) line["available"] = false;
  if (record.markedNew) line["new"] = true;
  line["description"] = record.description;
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  dirlume::PageSettings settings;
  settings.charset = static_cast<dirlume::Charset>(data[0] % dirlume::charsetNames.size());
  settings.linkCase = (data[0] & 0x10) != 0 ? dirlume::LinkCase::asIs : dirlume::LinkCase::lower;
  settings.format = (data[0] & 0x20) != 0 ? dirlume::OutputFormat::modern : dirlume::OutputFormat::json;
  settings.fileLinkPrefix = "dl/";
  settings.listName = "area";
  settings.pageTitle = "Area";
  // A board's list (beside its page, its permalinks' ids made here) or `convert`'s.
  if ((data[0] & 0x40) != 0) settings.listPage = "area.html";
  const std::string rowPage =
      settings.format == dirlume::OutputFormat::modern ? settings.listPage : std::string();

  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<ToldFile> files;
  for (std::string_view part : split(input, fileSeparator)) {
    if (part.empty()) continue;
    const auto flags = static_cast<unsigned char>(part.front());
    const std::vector<std::string_view> fields = split(part.substr(1), fieldSeparator);
    ToldFile told;
    told.file.name = fields[0];
    if (fields.size() > 1) told.file.date = fields[1];
    if (fields.size() > 2) told.file.description = fields[2];
    if (fields.size() > 3) told.file.diskName = fields[3];
    for (std::size_t at = 4; at < fields.size(); ++at) told.more.push_back(fields[at]);
    told.file.offline = (flags & 0x01) != 0;
    told.file.markedNew = (flags & 0x02) != 0;
    told.file.unavailable = (flags & 0x04) != 0;
    if ((flags & 0x08) != 0) told.file.listed = dirlume::CalendarDate{1996, 1 + flags % 12, 1 + flags % 28};
    if ((flags & 0x10) != 0) told.file.bytes = static_cast<std::int64_t>(flags) << 40;
    files.push_back(told);
  }

  std::string list;
  {
    dirlume::OutputWriter writer(std::make_unique<StringSink>(list));
    const std::unique_ptr<dirlume::ListingOutput> output = dirlume::jsonList(writer, settings);
    output->start();
    dirlume::ListingEvents* const events = output->events();
    require(events != nullptr, "the list is written from the listing's events", list);
    tell(*events, files);
    output->finish({static_cast<std::int64_t>(files.size()), 0, std::nullopt});
    writer.close();
  }
  Kept kept;
  dirlume::FileRecordMaker maker(settings, kept);
  tell(maker, files);

  const nlohmann::json parsed = nlohmann::json::parse(list, nullptr, false);
  require(!parsed.is_discarded(), "the list is JSON", list);
  const nlohmann::json& written = parsed.at("files");
  require(written.size() == kept.records.size(), "a line per file", static_cast<long long>(kept.records.size()),
          static_cast<long long>(written.size()));
  for (std::size_t at = 0; at < kept.records.size(); ++at) {
    requirePlainTexts(kept.records[at], files[at], settings);
    require(written[at] == expectedLine(kept.records[at], rowPage), "the line says what the record says",
            written[at].dump());
  }
  return 0;
}
