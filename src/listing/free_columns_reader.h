// The reader shared by the layouts without fixed columns: each tells its
// file lines by a rule of its own and the lines that continue the
// description of the file above by another; the rest is the same for all.
#pragma once

#include <optional>
#include <string_view>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/reading_rules.h"

namespace dirlume {

// The lines of a listing as events:
//   each header line                      bannerLine
//   the end of the header                 bannerEnd
//   a continuation line                   descriptionLine of the open record
//                                         (its text, as the layout tells it);
//                                         with none open, a heading
//   a file line                           fileEnd of the open record, fileStart
//   any other line                        fileEnd of the open record, heading
//   the end of the listing                fileEnd of the open record
class FreeColumnsReader : public ListingLines {
 public:
  using FileOfLine = std::optional<ListedFile> (*)(std::string_view line, DateOrder order);
  using IsContinuation = bool (*)(std::string_view line, const ReadingRules& rules);
  using TextOfContinuation = std::string_view (*)(std::string_view line, const ReadingRules& rules);

  FreeColumnsReader(ListingEvents& events, const ReadingRules& rules, FileOfLine fileOf,
                    IsContinuation isContinuation, TextOfContinuation textOf)
      : events_(events), rules_(rules), fileOf_(fileOf), isContinuation_(isContinuation), textOf_(textOf) {}

  void headerLine(std::string_view line) override { events_.bannerLine(line); }
  void headerEnd() override { events_.bannerEnd(); }
  void bodyLine(std::string_view line) override;
  void end() override;

 private:
  ListingEvents& events_;
  ReadingRules rules_;
  FileOfLine fileOf_;
  IsContinuation isContinuation_;
  TextOfContinuation textOf_;
  bool inRecord_ = false;
};

}  // namespace dirlume
