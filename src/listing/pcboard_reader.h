// A listing read the way PCBoard writes it: the header lines as a banner,
// then file lines, the secondary description lines under them, and heading
// lines between them, told as the events of any listing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/reading_rules.h"

namespace dirlume {

// A file line is one of:
//   - a date in columns 24-31: MM-DD-YY in the order of the reading's date
//     order, the marks "-", "." or "/", a month or day padded with a blank
//     (" 5-10-85"); a date that the calendar does not have ("07-23-102",
//     whose year runs into column 32, "13-01-96") still makes a file line,
//     with no date; or OFF-LINE or DELETED there;
//   - a first word longer than 12 columns, a size and such a date after it,
//     each a word of its own.
// The size is a number, with or without thousands separators ("23,680"),
// or kept as text: "*" for a free file, OFFLINE or OFF-LINE for one that
// is off-line, anything else. Right after the date a "*" marks the file
// new; a download count in brackets ("[12]", "[ 12]") right after the date
// or the "*", blanks before it allowed, is the file's count and not part of
// its description. The description follows from column 33 on, or after
// the count or a long date, its leading blanks left out.
enum class PcboardLine {
  file,       // as above
  secondary,  // starts with a blank and holds a "|": more description of the file above
  heading,    // anything else: a heading or separator between the files
  omitted,    // starts with "%" (a display file to include) or "!" (a script to run)
};

// Each takes a line with its tabs expanded (see expandTabs), its columns
// counted in `unit`.
PcboardLine classifyPcboardLine(std::string_view line, DateOrder order = DateOrder::mdy,
                                ColumnUnit unit = ColumnUnit::byte);

// The fields of a line that classifyPcboardLine calls a file line, as the
// listing spells them.
ListedFile pcboardFile(std::string_view line, DateOrder order = DateOrder::mdy, ColumnUnit unit = ColumnUnit::byte);

// The same line read by the general rules alone, without the short cut for
// the plain shape nearly every file line has (a name from column 1, a size
// of digits alone, a date of two digits in each group): nothing when it is
// no file line. Both ways give the same fields for every line.
std::optional<ListedFile> pcboardFileByRules(std::string_view line, DateOrder order = DateOrder::mdy,
                                             ColumnUnit unit = ColumnUnit::byte);

// The line with every tab expanded by blanks to the next multiple of 8
// columns, in `room` when it holds one; the line itself otherwise.
std::string_view expandTabs(std::string_view line, std::string& room, ColumnUnit unit = ColumnUnit::byte);

// A secondary line's text: what follows its first "|" and the blank after
// it; more blanks are the line's own indent, and stay.
std::string_view secondaryText(std::string_view line);

// The lines of a listing as events, each body line's tabs expanded first:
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
  PcboardReader(ListingEvents& events, const ReadingRules& rules)
      : events_(events), fanOut_(dynamic_cast<EventFanOut*>(&events)), order_(rules.dateOrder),
        unit_(columnUnitOf(rules)) {}

  void headerLine(std::string_view line) override;
  void headerEnd() override {
    tell([](auto& events) { events.bannerEnd(); });
  }
  void bodyLine(std::string_view line) override;
  void end() override;

 private:
  // Each event told to `events_`, straight to the fan-out when it is one
  // (as it nearly always is), so that the call is direct and the fan-out's
  // loop inlined.
  template <class Tell>
  void tell(const Tell& event) {
    if (fanOut_ != nullptr) {
      event(*fanOut_);
    } else {
      event(events_);
    }
  }

  ListingEvents& events_;
  EventFanOut* fanOut_;
  DateOrder order_;
  ColumnUnit unit_;
  bool inRecord_ = false;
  std::string expanded_;  // the line with its tabs expanded, when it has one
  ListedFile file_;       // the record of the file line being read
};

}  // namespace dirlume
