#include "render/file_records.h"

#include "render/page_numbers.h"

#include <algorithm>

#include "render/diz_text.h"
#include "render/html_text.h"
#include "render/link_address.h"

namespace dirlume {

namespace {

// A name from an archive as text: UTF-8 when it is, else read in `charset`.
std::string memberText(std::string_view name, Charset charset) {
  if (isUtf8(name)) return std::string(name);
  const CharsetDecoder& decoder = charsetDecoder(charset);
  std::string text;
  for (std::size_t at = 0; at < name.size();) {
    const ListedCharacter character = decoder.first(name.substr(at));
    text.append(character.utf8);
    at += character.length;
  }
  return text;
}

}  // namespace

ArchiveRecord archiveRecord(const DiskArchive& archive, Charset charset) {
  ArchiveRecord record{archive.format, {}, archive.memberCount, archive.cut,
                       plainDizLines(archive.description, charset)};
  record.members.reserve(archive.members.size());
  for (const DiskMember& member : archive.members) {
    record.members.push_back({memberText(member.name, charset), member.size, member.date, member.folder});
  }
  return record;
}

FileRecordMaker::FileRecordMaker(const PageSettings& settings, FileListener& listener, const std::string* rowId)
    : settings_(settings),
      listener_(listener),
      text_(settings.charset, TextEscapes::none),
      linkNames_(settings.linkCase, settings.charset),
      diskLinkNames_(LinkCase::asIs, settings.charset),
      prefix_(encodedLinkPrefix(settings.fileLinkPrefix)),
      rowId_(rowId),
      pageFiles_(settings.pageFiles) {
  if (rowId_ == nullptr) ids_.emplace();
  if (settings.disk) {
    for (const DiskFile& file : settings.disk->files) onDisk_.emplace(file.name, &file);
  }
}

// The text made plain through the tables, in the room `into` keeps.
void FileRecordMaker::setText(std::string& into, std::string_view text, PlainBlanks trim) {
  into.resize(JsonListingText::room(text.size()));
  char* const end = text_.writeText(into.data(), text, trim);
  into.resize(static_cast<std::size_t>(end - into.data()));
}

void FileRecordMaker::fileStart(const ListedFile& file) {
  wanted_ = listener_.wants(file);
  const std::size_t told = files_++;
  // A file no record is made for still takes its id, which a later file of
  // the same name counts.
  if (!wanted_ && rowId_ != nullptr) return;
  setText(record_.name, file.name, PlainBlanks::bothEnds);
  // The id is taken at the file's end, when the page's is whole: made here,
  // its slot is fetched from memory while the rest of the record is made.
  if (rowId_ == nullptr) ids_->prepare(record_.name);
  if (!wanted_) return;
  record_.page = pageOfFile(told, pageFiles_);
  record_.offline = file.offline;
  // A date that is no date is kept as the listing writes it.
  if (!file.listed && !file.offline) {
    setText(record_.listedDate, file.date, PlainBlanks::bothEnds);
  } else {
    record_.listedDate.clear();
  }
  record_.markedNew = file.markedNew;
  record_.downloads = file.downloads;
  record_.unavailable = file.unavailable;
  record_.sha256 = file.sha256;
  record_.diskName = file.diskName;
  record_.archive.reset();
  if (auto found = onDisk_.find(file.diskName); !file.diskName.empty() && found != onDisk_.end()) {
    if (found->second->archive) record_.archive = archiveRecord(*found->second->archive, settings_.charset);
  }
  record_.link.clear();
  if (!record_.offline && !record_.unavailable && !file.name.empty()) {
    // The name as the files folder spells it, when the area has one.
    const bool asOnDisk = !file.diskName.empty();
    const std::string_view name = asOnDisk ? file.diskName : file.name;
    record_.link.resize(prefix_.size() + LinkNames::room(name.size()));
    std::copy(prefix_.begin(), prefix_.end(), record_.link.begin());
    char* const end = (asOnDisk ? diskLinkNames_ : linkNames_).put(record_.link.data() + prefix_.size(), name);
    record_.link.resize(static_cast<std::size_t>(end - record_.link.data()));
  }
  record_.size = file.bytes;
  record_.date = file.listed;
  lines_ = 0;
  addLine(file.description, PlainBlanks::bothEnds);
  // An empty first line is no line.
  if (record_.description.front().empty()) lines_ = 0;
}

// A line after a "|" keeps its indent.
void FileRecordMaker::descriptionLine(std::string_view text) {
  if (wanted_) addLine(text, PlainBlanks::trailing);
}

void FileRecordMaker::addLine(std::string_view text, PlainBlanks trim) {
  if (lines_ == record_.description.size()) record_.description.emplace_back();
  setText(record_.description[lines_++], text, trim);
}

void FileRecordMaker::fileEnd() {
  if (!wanted_) {
    if (rowId_ == nullptr) ids_->suffix();
    return;
  }
  record_.description.resize(lines_);
  if (rowId_ != nullptr) {
    record_.anchor = *rowId_;
  } else {
    ids_->suffix();
    record_.anchor = ids_->id();
  }
  listener_.file(record_);
}

}  // namespace dirlume
