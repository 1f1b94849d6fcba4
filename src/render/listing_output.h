// ListingOutput: one output of a listing, a page or a list, written into
// its file while the listing is read once. An output takes what it needs of
// the reading: the lines themselves (for a page with line rules of its
// own), the listing's events, or the files as records.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/listing_summary.h"
#include "render/file_records.h"
#include "system/output_writer.h"

namespace dirlume {

class ListingOutput {
 public:
  virtual ~ListingOutput() = default;
  // Everything before the listing. Raises error 5 when a setting (the
  // title) is too long to be shown.
  virtual void start() = 0;
  // What the output is told while the listing is read; nothing for what it
  // does not need.
  virtual ListingLines* lines() { return nullptr; }
  virtual ListingEvents* events() { return nullptr; }
  virtual FileListener* records() { return nullptr; }
  // For an output whose rows have ids (row_ids.h), asked before the
  // listing by the records of the same reading, which then take the ids
  // rather than making them again: where the id of the row of the file it
  // was last told of is, whole from that file's end (fileEnd) until the
  // next file's start.
  virtual const std::string* shareRowIds() { return nullptr; }
  // For an output that links to the rows of a page (a list beside a modern
  // page): whether it does, and, before the listing, where the page told of
  // each file before it gives the ids (as shareRowIds says). Without one it
  // makes the ids itself.
  virtual bool linksToRows() const { return false; }
  virtual void takeRowIds(const std::string&) {}
  // Everything after the listing, whose files `summary` now counts.
  virtual void finish(const ListingSummary& summary) = 0;
  // After finish(), for an output of more than one file (the numbered
  // pages of a large area): writes the others, each into the writer `open`
  // gives for its name, and closes it.
  using OpenPage = std::function<std::unique_ptr<OutputWriter>(const std::string& name)>;
  virtual void writeMorePages(const OpenPage&) {}
};

}  // namespace dirlume
