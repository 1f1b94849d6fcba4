/*
 * Writes an area's JSON list while its listing is read, one line per file, so the whole list is
 * never held in memory. A FileList is made first, is then told of each file, and is closed last
 * with the counts. writeListingJson joins the steps: the reader feeds a FileRecordMaker, which was
 * given the list, and the summary is filled on the way.
 */
#include "render/json/listing_lists.h"

#include <filesystem>

#include "listing/listing_reader.h"
#include "render/new_files.h"
#include "listing/pcboard_lines.h"
#include "errors/run_error.h"

namespace dirlume {

FileList::FileList(FileSystem& files, const std::string& name, const AreaHeading& area)
    : json_([&] {
        try {
          return files.createOutput(name);
        } catch (const RunError& error) {
          throw error.about(name);
        }
      }()) {
  json_.writeText(areaJsonStart(area));
}

void FileList::file(const FileRecord& file) {
  line_.clear();
  appendFileJsonLine(line_, file, first_);
  json_.writeText(line_);
  first_ = false;
}

void FileList::close(const ListingSummary& summary) {
  json_.writeText(areaJsonEnd(summary));
  json_.close();
}

void RecentFiles::file(const FileRecord& file) {
  // The record is kept as a copy, and next_ is told of every file, recent or not.
  if (isRecentFile(file.date, built_, newDays_)) recent_.push_back(file);
  next_.file(file);
}

ListingSummary writeListingJson(const PageSettings& settings, FileSystem& files) {
  // The stem drops the folder and the last ending: lists/GAMES.LST is named GAMES. There is no
  // page, so that stays empty.
  const AreaHeading heading{std::filesystem::path(settings.sourceFile).stem().string(), settings.pageTitle, {}};
  FileList list(files, settings.outputFile, heading);
  ListingSummary summary;
  ListingReader listing([&] {
    try {
      return files.openListing(settings.sourceFile);
    } catch (const RunError& error) {
      throw error.about(settings.sourceFile);
    }
  }());
  FileRecordMaker records(settings, list);
  try {
    readPcboardListing(listing, settings.headerLinesToSkip, records, summary);
  } catch (const RunError& error) {
    throw error.about(settings.sourceFile);
  }
  // Reached only when the whole listing was read: an error before it leaves an earlier list of
  // that name in place. The summary is complete only now.
  list.close(summary);
  return summary;
}

}  // namespace dirlume
