// A FILES.BBS: each file's name and its description, no size and no date:
//
//   BOOTROMS.LBR MicroBee Disk system Boot roms
//                | for the 64K and 128K models
//
// Lines under a file that begin with a blank, a "|" or a "+" continue its
// description (boards differ in which they write; all three are read).
// Lines that begin with ";" are comments, and they, blank lines and other
// lines that name no file are headings between the files.
#pragma once

#include <optional>
#include <string_view>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/reading_rules.h"

namespace dirlume {

// The file of a line: its first word as the name (mostly an 8.3 name of up
// to 12 characters, but any length), the rest after the blanks as the
// description; size and date empty. Nothing for a line that names no file:
// a comment, a continuation, a first word with no letter or digit or with a
// character DOS does not allow in a name ("----", "=====", "[Games]"), or a
// line with a size and a date after the name, which is no FILES.BBS line.
std::optional<ListedFile> filesBbsFile(std::string_view line, DateOrder order);

// The lines of a listing as events:
//   each header line                      bannerLine
//   the end of the header                 bannerEnd
//   a file line                           fileEnd of the open record, fileStart
//   a line with a blank, "|" or "+" first descriptionLine of the open record
//                                         (its text after the blanks and the
//                                         mark); with none open, a heading
//   any other line                        fileEnd of the open record, heading
//   the end of the listing                fileEnd of the open record
class FilesBbsReader final : public ListingLines {
 public:
  FilesBbsReader(ListingEvents& events, const ReadingRules& rules) : events_(events), rules_(rules) {}

  void headerLine(std::string_view line) override { events_.bannerLine(line); }
  void headerEnd() override { events_.bannerEnd(); }
  void bodyLine(std::string_view line) override;
  void end() override;

 private:
  ListingEvents& events_;
  ReadingRules rules_;
  bool inRecord_ = false;
};

}  // namespace dirlume
