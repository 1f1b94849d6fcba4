// What every layout reader reads a listing by besides its layout.
#pragma once

#include "listing/listing_dates.h"

namespace dirlume {

struct ReadingRules {
  DateOrder dateOrder = DateOrder::mdy;
};

}  // namespace dirlume
