// A listing whose file lines give a name, a size and a date parted by blanks
// at whatever columns the board wrote them, then the description:
//
//   BEEHIVE.LST   123195 01-26-94* Listing of all Files
//   10SEC.RAW        9344 12-31-90 [01] 10 Seconds Of Silence
//     3.4,4.01
//
// A "*" or "[nn]" right after the date marks the file new or tells how often
// it was downloaded. A line indented by two blanks or more continues the
// description of the file above, with or without a "|" or "+" before its
// text.
#pragma once

#include <optional>
#include <string_view>

#include "listing/free_columns_reader.h"
#include "listing/listing_events.h"

namespace dirlume {

// The fields of a file line, as the listing spells them; nothing for a line
// that is no file line: it does not begin with a word followed by a size
// (digits, or digits in groups of three parted by ",") and a text shaped
// like a date in `order`.
std::optional<ListedFile> nameSizeDateFile(std::string_view line, DateOrder order);

// Its lines read by the rules above (see FreeColumnsReader).
class NameSizeDateReader final : public FreeColumnsReader {
 public:
  NameSizeDateReader(ListingEvents& events, const ReadingRules& rules);
};

}  // namespace dirlume
