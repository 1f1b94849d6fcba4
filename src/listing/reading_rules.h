// What every layout reader reads a listing by besides its layout.
#pragma once

#include "listing/continuation_rule.h"
#include "listing/listing_dates.h"

namespace dirlume {

// What a column of a listing is: a byte, or in a UTF-8 listing a character
// of one to four bytes, so that a name with an accent does not push the
// date out of its columns.
enum class ColumnUnit { byte, utf8Character };

struct ReadingRules {
  DateOrder dateOrder = DateOrder::mdy;
  ContinuationRule continuation = {};  // FILES.BBS only
  ColumnUnit columns = ColumnUnit::byte;  // the PCBoard layout's fixed columns and its tabs
};

}  // namespace dirlume
