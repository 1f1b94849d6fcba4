// A JSON list of a file area as BBS software exports it (Synchronet's):
// an array of objects, one a file,
//
//   [{"name":"BEEHIVE.LST","size":123195,"time":759542400,
//     "desc":"Listing of all Files","extdesc":"On the Beehive\r\nsince 1993"}]
//
// with the name, the size in bytes, the date as seconds since 1970 ("time";
// "added", the day the board got it, where "time" is missing), the
// description and its extended lines (parted by CR LF or LF). Other members
// are passed over. The texts are Unicode and are handed on in the reading's
// charset, as every listing's text is read (a character it lacks as "?"):
// in UTF-8 whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "listing/listing_events.h"
#include "listing/listing_lines.h"
#include "listing/reading_rules.h"
#include "text/charsets.h"

namespace dirlume {

// The most of a list that is read; a longer one gives no files.
inline constexpr std::size_t largestJsonList = 64 * 1024 * 1024;

// The lines of a listing as events:
//   each header line                      bannerLine
//   the end of the header                 bannerEnd
//   the body, at the end of the listing   for each object with a "name"
//                                         string: fileStart, a descriptionLine
//                                         for each "extdesc" line, fileEnd
// A body that is no JSON, not an array, or longer than largestJsonList
// gives no files and no headings; unless it is the start of a listing cut
// short (the sample its layout is found from), whose files are those of
// the objects before the cut.
enum class JsonListEnd { whole, mayBeCut };

class SynchronetJsonReader final : public ListingLines {
 public:
  SynchronetJsonReader(ListingEvents& events, const ReadingRules& rules, JsonListEnd end = JsonListEnd::whole)
      : events_(events), text_(charsetEncoder(rules.charset)), end_(end) {}

  void headerLine(std::string_view line) override { events_.bannerLine(line); }
  void headerEnd() override { events_.bannerEnd(); }
  void bodyLine(std::string_view line) override;
  void end() override;

 private:
  ListingEvents& events_;
  const CharsetEncoder& text_;
  JsonListEnd end_;
  std::string body_;
  bool tooLong_ = false;
};

}  // namespace dirlume
