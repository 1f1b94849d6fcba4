// The fixed fragments a table row of the page is made of. Listing rows leave
// their description cell open so that continuation text lands inside it;
// only the empty first row of the table is closed with rowEnd.
#pragma once

#include <string_view>

namespace dirlume {

struct RowMarkup {
  static constexpr std::string_view rowStart = "<TR><TD ALIGN=LEFT VALIGN=TOP>";
  static constexpr std::string_view nameEnd = "</TD><TD ALIGN=RIGHT VALIGN=TOP>";
  static constexpr std::string_view sizeEnd = "</TD><TD ALIGN=MIDDLE VALIGN=TOP>";
  static constexpr std::string_view dateEnd = "</TD><TD>";
  static constexpr std::string_view rowEnd = "</TD></TR>";
};

}  // namespace dirlume
