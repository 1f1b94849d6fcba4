// What every layout reader reads a listing by besides its layout.
#pragma once

#include "listing/continuation_rule.h"
#include "listing/listing_dates.h"

namespace dirlume {

struct ReadingRules {
  DateOrder dateOrder = DateOrder::mdy;
  ContinuationRule continuation = {};  // FILES.BBS only
};

}  // namespace dirlume
