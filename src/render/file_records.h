// The files of a listing as records, for what a build writes beside the
// pages (the JSON lists, the new files, the feed): made while the page is
// written, from the same lines, by the PCBoard rules whatever the page's
// format.
#pragma once

#include <string_view>

#include "render/file_record.h"
#include "render/page_settings.h"
#include "listing/pcboard_lines.h"

namespace dirlume {

// Told of every file of a listing, in listing order.
class FileListener {
 public:
  virtual ~FileListener() = default;
  virtual void file(const FileRecord& file) = 0;
};

// Makes the records from what PcboardFeed or readPcboardListing hands on:
// the name in UTF-8, the link as the page has it, the size, the date and
// the description lines as plain text.
class FileRecordMaker {
 public:
  FileRecordMaker(const PageSettings& settings, FileListener& listener);

  void bannerLine(std::string_view) {}
  void bannerEnd() {}
  void heading(std::string_view) {}
  void fileStart(const PcboardFile& file);
  void descriptionLine(std::string_view text);
  void fileEnd();

 private:
  const PageSettings& settings_;
  FileListener& listener_;
  std::string prefix_;  // the link prefix, encoded once
  FileRecord record_;   // made anew for each file, in the room of the one before
  std::size_t lines_ = 0;  // description lines of the record so far
};

// Hands what one reading of the listing gives to two record writers.
template <PcboardRecords First, PcboardRecords Second>
struct BothRecords {
  First& first;
  Second& second;
  void bannerLine(std::string_view line) { first.bannerLine(line), second.bannerLine(line); }
  void bannerEnd() { first.bannerEnd(), second.bannerEnd(); }
  void fileStart(const PcboardFile& file) { first.fileStart(file), second.fileStart(file); }
  void descriptionLine(std::string_view text) { first.descriptionLine(text), second.descriptionLine(text); }
  void fileEnd() { first.fileEnd(), second.fileEnd(); }
  void heading(std::string_view line) { first.heading(line), second.heading(line); }
};

// Nothing but the reading itself, for the summary.
struct NoRecords {
  void bannerLine(std::string_view) {}
  void bannerEnd() {}
  void fileStart(const PcboardFile&) {}
  void descriptionLine(std::string_view) {}
  void fileEnd() {}
  void heading(std::string_view) {}
};

}  // namespace dirlume
