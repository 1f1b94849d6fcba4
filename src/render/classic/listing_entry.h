// ListingEntry: one listing line cut into the four fields of a table row, and
// the angle-bracket replacement that keeps listing text from forming markup.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// The fields of one line. They look into the line, so an entry lives only
// while its line is converted.
struct ListingEntry {
  std::string_view name;         // columns 1 to 12, A to Z lower-cased, spaces trimmed; empty on a continuation line
  std::string_view size;         // columns 14 to 21 as they stand
  std::string_view date;         // columns 24 to 31 as they stand
  std::string_view description;  // column 33 to the end of the line
};

// Replaces the angle brackets of `line` and lower-cases the letters A to Z of
// its name columns, both in place, then cuts it into its fields.
ListingEntry splitListingLine(std::string& line);

// Every "<" becomes "(" and every ">" becomes ")".
void replaceAngleBrackets(std::string& text);

}  // namespace dirlume
