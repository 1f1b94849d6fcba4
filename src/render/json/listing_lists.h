// The JSON list of one listing's files, written beside its page in the
// same pass (a FileListener for writePage), or alone for `convert --format
// json`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "render/file_records.h"
#include "files/file_system.h"
#include "render/json/listing_json.h"
#include "system/output_writer.h"

namespace dirlume {

class FileList final : public FileListener {
 public:
  // Creates the JSON file `name` and writes its start; nothing of an earlier
  // file of that name changes before close().
  FileList(FileSystem& files, const std::string& name, const AreaHeading& area);
  void file(const FileRecord& file) override;
  // Writes the counts and puts the file in place of the earlier one.
  void close(const ListingSummary& summary);

 private:
  OutputWriter json_;
  std::string line_;  // the line being made, kept for its room
  bool first_ = true;
};

// Told of the files, and does nothing with them.
class NoFileList final : public FileListener {
 public:
  void file(const FileRecord&) override {}
};

// Also keeps the files dated from `windowStart` on: those a later build's
// new-files page and feed may show.
class RecentFiles final : public FileListener {
 public:
  RecentFiles(FileListener& next, const ListingDate& built, int newDays)
      : next_(next), built_(built), newDays_(newDays) {}
  void file(const FileRecord& file) override;
  std::vector<FileRecord> take() { return std::move(recent_); }

 private:
  FileListener& next_;
  ListingDate built_;
  int newDays_;
  std::vector<FileRecord> recent_;
};

// `convert --format json`: the list of the listing of `settings` in the
// page file of `settings`, named after the listing's file.
ListingSummary writeListingJson(const PageSettings& settings, FileSystem& files);

}  // namespace dirlume
