#include "render/file_records.h"

#include "render/link_address.h"

namespace dirlume {

FileRecordMaker::FileRecordMaker(const PageSettings& settings, FileListener& listener)
    : settings_(settings), listener_(listener), prefix_(encodedLinkPrefix(settings.fileLinkPrefix)) {}

void FileRecordMaker::fileStart(const ListedFile& file) {
  appendPlainText(record_.name, file.name, settings_.charset, true);
  record_.anchor = ids_.next(record_.name);
  record_.offline = file.offline;
  // A date that is no date is kept as the listing writes it.
  if (!file.listed && !file.offline) {
    appendPlainText(record_.listedDate, file.date, settings_.charset, true);
  } else {
    record_.listedDate.clear();
  }
  record_.markedNew = file.markedNew;
  record_.downloads = file.downloads;
  record_.link.clear();
  if (!record_.offline && !file.name.empty()) {
    record_.link = prefix_;
    appendLinkName(record_.link, file.name, settings_.linkCase, settings_.charset);
  }
  record_.size = file.bytes;
  record_.date = file.listed;
  lines_ = 0;
  addLine(file.description, PlainBlanks::bothEnds);
  // An empty first line is no line.
  if (record_.description.front().empty()) lines_ = 0;
}

// A line after a "|" keeps its indent.
void FileRecordMaker::descriptionLine(std::string_view text) { addLine(text, PlainBlanks::trailing); }

void FileRecordMaker::addLine(std::string_view text, PlainBlanks trim) {
  if (lines_ == record_.description.size()) record_.description.emplace_back();
  appendPlainText(record_.description[lines_++], text, settings_.charset, true, trim);
}

void FileRecordMaker::fileEnd() {
  record_.description.resize(lines_);
  listener_.file(record_);
}

}  // namespace dirlume
