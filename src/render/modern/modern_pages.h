// The numbered pages of a large area on the modern board: where the held
// rows of the listing split into pages (a page of at most a set number of
// files; headings are not counted, and a file's continuation lines stay in
// its row), and the page navigation each of them carries above and below
// its table.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/modern/modern_shell.h"
#include "render/page_numbers.h"
#include "system/byte_stream.h"
#include "system/output_writer.h"
#include "system/spill_store.h"

namespace dirlume {

// A sink that keeps what is written in a store, for rows held until the
// listing's end.
class HeldBytes final : public ByteSink {
 public:
  explicit HeldBytes(SpillStore& bytes) : bytes_(bytes) {}
  void write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  void commit() override {}

 private:
  SpillStore& bytes_;
};

// Where a heading's row lies in the held bytes: before the row group it
// closes, at its row, and its text in the header cell.
struct HeadingPlaces {
  std::size_t groupEnd = 0;
  std::size_t rowStart = 0;
  std::size_t textStart = 0;
  std::size_t textEnd = 0;
};

// One page's rows in the held bytes, and the text of the heading of the
// section it begins inside (repeated at its top), if it does.
struct HeldPage {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t files = 0;
  std::optional<std::pair<std::size_t, std::size_t>> continued = {};
};

struct PageParts {
  std::size_t tableStart = 0;  // the banner and the filter before it
  std::size_t rowsStart = 0;   // the table's start, caption and column heads before it
  std::vector<HeldPage> pages;  // at least one
};

// Told by the rows of a page as they are written into the held bytes.
class PageSplit {
 public:
  PageSplit(const OutputWriter& held, const SpillStore& bytes, std::size_t pageFiles)
      : held_(held), bytes_(bytes), pageFiles_(pageFiles) {}

  // Where the next byte written goes.
  std::size_t at() const { return bytes_.size() + OutputWriter::bufferSize - held_.roomBeforeWriteOut(); }
  void tableStart() { tableStart_ = at(); }
  void rowsStart() { rowsStart_ = at(); }
  // Before a file's row: a full page ends before it, or before the
  // headings between it and the file before.
  void fileStart();
  // After a heading's row.
  void heading(const HeadingPlaces& places);

  std::size_t files() const { return files_; }
  // The pages, once every row is held and written out.
  PageParts parts() const;

 private:
  struct Break {
    std::size_t end;
    std::size_t start;
    std::optional<std::pair<std::size_t, std::size_t>> continued;
  };
  const OutputWriter& held_;
  const SpillStore& bytes_;
  std::size_t pageFiles_;
  std::size_t tableStart_ = 0;
  std::size_t rowsStart_ = 0;
  std::size_t files_ = 0;
  std::size_t onPage_ = 0;
  std::optional<HeadingPlaces> sinceFile_;  // the first heading after the last file
  std::optional<std::pair<std::size_t, std::size_t>> section_;  // the text of the open section's heading
  std::vector<Break> breaks_;
  std::vector<std::size_t> filesOnPage_;
};

// The pages of one area: how many, how many files in all, and the first
// page's file (its numbered pages are named after it).
struct PageRun {
  std::size_t pages = 1;
  std::size_t files = 0;
  std::string_view firstPage;
};

// The address of page `number` of the run, from beside it.
std::string numberedPageAddress(const PageRun& run, std::size_t number);

PageNeighbours pageNeighbours(const PageRun& run, std::size_t number);

enum class PagesPlace { aboveTable, belowTable };

// <nav class="pages">: above the table "Pages", with the count of the
// page's files and the area's; below it "Pages, again". Previous, the
// numbers (the first, the last and the two on either side of the page; a
// gap as "…"), next; the page's own marked aria-current="page".
void writePageNavigation(OutputWriter& page, const PageRun& run, std::size_t number, std::size_t filesOnPage,
                         PagesPlace place);

// "2,000 files on this page, 20,000 in the area".
std::string pageCountText(std::size_t onPage, std::size_t inArea);

// The style of the navigation, after the page's own.
extern const std::string_view numberedPagesStyle;

}  // namespace dirlume
