// A listing read the way PCBoard writes it: the header lines as a banner,
// then file lines, the secondary description lines under them, and heading
// lines between them. readPcboardListing streams it as records to any
// writer (a page, or other formats), one line in memory at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "listing/listing_reader.h"
#include "listing/listing_summary.h"

namespace dirlume {

enum class PcboardLine {
  file,       // a valid MM-DD-YY date, OFF-LINE or DELETED in columns 24-31
  secondary,  // starts with a blank and holds a "|": more description of the file above
  heading,    // anything else: a heading or separator between the files
  omitted,    // starts with "%" (a display file to include) or "!" (a script to run)
};

PcboardLine classifyPcboardLine(std::string_view line);

// The fields of a file line, as the listing spells them. They look into the
// line, so they live only while it is handled.
struct PcboardFile {
  std::string_view name;         // columns 1-12, blanks trimmed
  std::string_view size;         // columns 14-21, blanks trimmed
  std::string_view date;         // columns 24-31, blanks trimmed
  std::string_view description;  // column 33 to the end
  std::optional<ListingDate> listed;  // the date; empty for OFF-LINE and DELETED files
  std::optional<std::int64_t> bytes;  // the size, when it is a number

  bool offline() const { return !listed; }
};

// The fields of a line that classifyPcboardLine calls a file line.
PcboardFile pcboardFile(std::string_view line);

// A secondary line's text: what follows its first "|".
std::string_view secondaryText(std::string_view line);

// What readPcboardListing hands on, in listing order:
//   bannerLine(line)        each header line, but omitted ones
//   bannerEnd()             once, after the header
//   fileStart(file)         a file line: its record begins
//   descriptionLine(text)   a secondary line's text, for the open record
//   fileEnd()               the record is complete: the next line that is not
//                           secondary has come, or the listing has ended
//   heading(line)           a heading line, never inside a record
// A secondary line with no record open is a heading of its text. Omitted
// lines are passed over as if they were not there, and end no record.
template <class Records>
concept PcboardRecords = requires(Records records, std::string_view text, const PcboardFile& file) {
  records.bannerLine(text);
  records.bannerEnd();
  records.fileStart(file);
  records.descriptionLine(text);
  records.fileEnd();
  records.heading(text);
};

// The rules above, fed one line at a time: header lines first, then the
// body, then the end. For a reader that reads the listing itself, such as
// the classic page, which sees every line before it changes it.
template <PcboardRecords Records>
class PcboardFeed {
 public:
  explicit PcboardFeed(Records& records) : records_(records) {}

  void headerLine(std::string_view line) {
    if (classifyPcboardLine(line) != PcboardLine::omitted) records_.bannerLine(line);
  }
  void headerEnd() { records_.bannerEnd(); }

  // Every file line is counted into `summary`.
  void bodyLine(std::string_view line, ListingSummary& summary) {
    const PcboardLine kind = classifyPcboardLine(line);
    if (kind == PcboardLine::omitted) return;
    if (kind == PcboardLine::secondary) {
      if (inRecord_) {
        records_.descriptionLine(secondaryText(line));
      } else {
        records_.heading(secondaryText(line));
      }
      return;
    }
    if (inRecord_) records_.fileEnd();
    inRecord_ = kind == PcboardLine::file;
    if (inRecord_) {
      const PcboardFile file = pcboardFile(line);
      summary.count(file.bytes, file.listed);
      records_.fileStart(file);
    } else {
      records_.heading(line);
    }
  }

  void end() {
    if (inRecord_) records_.fileEnd();
    inRecord_ = false;
  }

 private:
  Records& records_;
  bool inRecord_ = false;
};

// Reads the listing to its end: `headerLines` lines first as the banner
// (counted in single precision, as the classic page skips them; a listing
// with fewer raises error 62), then the body. Every file line is counted
// into `summary`.
template <PcboardRecords Records>
void readPcboardListing(ListingReader& listing, float headerLines, Records& records, ListingSummary& summary) {
  PcboardFeed<Records> feed(records);
  std::string line;
  for (float counter = 1; counter <= headerLines; counter += 1) {
    listing.readLine(line);
    feed.headerLine(line);
  }
  feed.headerEnd();
  while (!listing.atEnd()) {
    listing.readLine(line);
    feed.bodyLine(line, summary);
  }
  feed.end();
}

}  // namespace dirlume
