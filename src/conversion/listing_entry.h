// ListingEntry: one listing line cut into the four fields of a table row, and
// the angle-bracket replacement that keeps listing text from forming markup.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

struct ListingEntry {
  std::string name;         // columns 1 to 12, A to Z lower-cased, spaces trimmed; empty on a continuation line
  std::string size;         // columns 14 to 21 as they stand
  std::string date;         // columns 24 to 31 as they stand
  std::string description;  // column 33 to the end of the line
};

// Fills `entry` from `line`, with the angle brackets of every field replaced.
// The entry's strings are reused, so converting line after line into one
// entry allocates nothing once they have grown.
void splitListingLine(std::string_view line, ListingEntry& entry);

// Every "<" becomes "(" and every ">" becomes ")".
void replaceAngleBrackets(std::string& text);

}  // namespace dirlume
