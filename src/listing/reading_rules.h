// What every layout reader reads a listing by besides its layout.
#pragma once

#include "listing/continuation_rule.h"
#include "listing/listing_dates.h"
#include "text/charsets.h"

namespace dirlume {

// What a column of a listing is: a byte, or in a UTF-8 listing a character
// of one to four bytes, so that a name with an accent does not push the
// date out of its columns.
enum class ColumnUnit { byte, utf8Character };

struct ReadingRules {
  DateOrder dateOrder = DateOrder::mdy;
  ContinuationRule continuation = {};  // FILES.BBS only
  // What the listing's bytes are read as: in UTF-8 the PCBoard layout's
  // columns are characters, and a JSON list's text is written in it.
  Charset charset = Charset::cp437;
};

// The unit of the columns of a listing read by `rules`.
inline ColumnUnit columnUnitOf(const ReadingRules& rules) {
  return rules.charset == Charset::utf8 ? ColumnUnit::utf8Character : ColumnUnit::byte;
}

}  // namespace dirlume
