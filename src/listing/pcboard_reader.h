// A listing read the way PCBoard writes it: the header lines as a banner,
// then file lines, the secondary description lines under them, and heading
// lines between them, told as the events of any listing.
#pragma once

#include <string_view>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/reading_rules.h"

namespace dirlume {

enum class PcboardLine {
  file,       // a valid MM-DD-YY date, OFF-LINE or DELETED in columns 24-31
  secondary,  // starts with a blank and holds a "|": more description of the file above
  heading,    // anything else: a heading or separator between the files
  omitted,    // starts with "%" (a display file to include) or "!" (a script to run)
};

PcboardLine classifyPcboardLine(std::string_view line);

// The fields of a line that classifyPcboardLine calls a file line, as the
// listing spells them.
ListedFile pcboardFile(std::string_view line);

// A secondary line's text: what follows its first "|".
std::string_view secondaryText(std::string_view line);

// The lines of a listing as events:
//   each header line but omitted ones     bannerLine
//   the end of the header                 bannerEnd
//   a file line                           fileEnd of the open record, fileStart
//   a secondary line                      descriptionLine of the open record;
//                                         with none open, a heading of its text
//   any other line                        fileEnd of the open record, heading
//   the end of the listing                fileEnd of the open record
// Omitted lines are passed over as if they were not there, and end no record.
class PcboardReader final : public ListingLines {
 public:
  PcboardReader(ListingEvents& events, const ReadingRules& rules) : events_(events), rules_(rules) {}

  void headerLine(std::string_view line) override;
  void headerEnd() override { events_.bannerEnd(); }
  void bodyLine(std::string_view line) override;
  void end() override;

 private:
  ListingEvents& events_;
  ReadingRules rules_;
  bool inRecord_ = false;
};

}  // namespace dirlume
