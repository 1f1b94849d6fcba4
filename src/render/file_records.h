// The files of a listing as records, for the outputs made of them (the JSON
// lists, and through what a build keeps, the new-files page and the feed):
// made from the listing's events in the same reading as the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/listing_events.h"
#include "render/file_record.h"
#include "render/json/json_listing_text.h"
#include "render/link_address.h"
#include "render/page_settings.h"
#include "render/pcboard_text.h"
#include "render/row_ids.h"

namespace dirlume {

// Told of the files of a listing it wants, in listing order.
class FileListener {
 public:
  virtual ~FileListener() = default;
  // Asked as a file begins, before its record is made: whether file() is
  // to be told of it, which it then is at the file's end, before the next
  // file is asked about. A listener that keeps only some files says which,
  // so that no record is made for a file none of them keeps.
  virtual bool wants(const ListedFile&) const { return true; }
  virtual void file(const FileRecord& file) = 0;
};

// Tells every file to each of several listeners that wants it, in the
// order they were added.
class FileFanOut final : public FileListener {
 public:
  void add(FileListener& listener) { listeners_.push_back(&listener); }
  bool empty() const { return listeners_.empty(); }
  bool wants(const ListedFile& file) const override {
    wanting_.clear();
    for (FileListener* listener : listeners_) {
      if (listener->wants(file)) wanting_.push_back(listener);
    }
    return !wanting_.empty();
  }
  // Of the file last asked about.
  void file(const FileRecord& file) override {
    for (FileListener* listener : wanting_) listener->file(file);
  }

 private:
  std::vector<FileListener*> listeners_;
  mutable std::vector<FileListener*> wanting_;  // of the file last asked about
};

// What is inside an archive of the files folder, as its record: the names
// in UTF-8 (read in `charset` when they are not), FILE_ID.DIZ as plain lines.
ArchiveRecord archiveRecord(const DiskArchive& archive, Charset charset);

// Makes the records from the events: the name in UTF-8, the link as the
// page has it, the size, the date and the description lines as plain text
// (through the tables the JSON list reads the listing with),
// the first trimmed at both ends, each later one at its end only; and the
// id of its row: the one in `rowId` when a page that is told of each file
// first gives it there (ListingOutput::shareRowIds), whole at the file's
// end, else made here. A record is made only for a file the listener
// wants; the ids made here count every file.
class FileRecordMaker final : public ListingEvents {
 public:
  FileRecordMaker(const PageSettings& settings, FileListener& listener, const std::string* rowId = nullptr);

  void fileStart(const ListedFile& file) override;
  void descriptionLine(std::string_view text) override;
  void fileEnd() override;

 private:
  void addLine(std::string_view text, PlainBlanks trim);
  void setText(std::string& into, std::string_view text, PlainBlanks trim);

  const PageSettings& settings_;
  FileListener& listener_;
  const JsonListingText text_;  // the charset's tables, without escapes
  const LinkNames linkNames_;      // of a listed name, in the link case
  const LinkNames diskLinkNames_;  // of a name as the files folder spells it
  std::unordered_map<std::string_view, const DiskFile*> onDisk_;  // the files folder's, by name
  std::string prefix_;  // the link prefix, encoded once
  FileRecord record_;   // made anew for each file, in the room of the one before
  const std::string* rowId_;  // the page's, when it gives one
  std::optional<RowIds> ids_;  // made here when no page gives them
  std::size_t lines_ = 0;  // description lines of the record so far
  std::size_t files_ = 0;  // told so far
  bool wanted_ = false;    // whether the open file's record is made
  std::size_t pageFiles_;  // the most files on one of the modern pages, or 0
};

}  // namespace dirlume
