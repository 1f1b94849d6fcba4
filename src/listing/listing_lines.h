// The lines of a listing as one reading gives them: first the header lines
// that a listing's settings say to skip, then the body, then the end. Every
// layout reader takes its lines this way, and so does an output that reads
// the lines by rules of its own (the classic page).
#pragma once

#include <initializer_list>
#include <cstdint>
#include <string_view>
#include <vector>

#include "listing/listing_reader.h"

namespace dirlume {

class ListingLines {
 public:
  virtual ~ListingLines() = default;
  virtual void headerLine(std::string_view line) = 0;
  virtual void headerEnd() = 0;
  virtual void bodyLine(std::string_view line) = 0;
  virtual void end() = 0;
  // Once, before the first line that comes after a Ctrl-Z within the
  // listing (see ListingReader): where a listing that ends at its first
  // Ctrl-Z ends. Called in the header too; the lines go on after it.
  virtual void endMark() {}

  // What readListingLines saw of the body line it hands over next while it
  // looked for the line's end, set before each bodyLine, so that a reader
  // need not look at the line for it again. A line handed over any other
  // way may hold anything.
  struct LineScan {
    bool mayHoldTab = true;
  };
  void scanned(LineScan scan) { scan_ = scan; }

 protected:
  const LineScan& lineScan() const { return scan_; }

 private:
  LineScan scan_;
};

// Reads the listing to its end: `headerLines` lines first as the header
// (counted in single precision, so that from 16,777,216 on the header ends
// only when the listing runs out; a listing with fewer lines raises error
// 62), then the body; endMark() before the first line after a Ctrl-Z
// within the listing.
void readListingLines(ListingReader& listing, float headerLines, ListingLines& lines);

// Error 62 for a listing whose header runs past its end after `linesRead`
// lines, with both numbers in words: "has 1 line, fewer than the 5 header
// lines to leave out". `atEndMark`: the end is a Ctrl-Z within the listing
// (where the classic page ends it).
[[noreturn]] void raiseHeaderPastEnd(std::int64_t linesRead, float headerLines, bool atEndMark = false);

// Hands every line to each of several readers of lines, in the order given.
class EveryLines final : public ListingLines {
 public:
  EveryLines() = default;
  EveryLines(std::initializer_list<ListingLines*> readers) : readers_(readers) {}
  void add(ListingLines& reader) { readers_.push_back(&reader); }

  void headerLine(std::string_view line) override {
    for (ListingLines* reader : readers_) reader->headerLine(line);
  }
  void headerEnd() override {
    for (ListingLines* reader : readers_) reader->headerEnd();
  }
  void bodyLine(std::string_view line) override {
    for (ListingLines* reader : readers_) {
      reader->scanned(lineScan());
      reader->bodyLine(line);
    }
  }
  void end() override {
    for (ListingLines* reader : readers_) reader->end();
  }
  void endMark() override {
    for (ListingLines* reader : readers_) reader->endMark();
  }

 private:
  std::vector<ListingLines*> readers_;
};

}  // namespace dirlume
