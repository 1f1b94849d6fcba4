// A FILES.BBS: each file's name and its description, no size and no date:
//
//   BOOTROMS.LBR MicroBee Disk system Boot roms
//                | for the 64K and 128K models
//
// Lines under a file that begin with a blank, a "|" or a "+" continue its
// description (boards differ in which they write: by default all three are
// read, and the reading rules may name one, and its column).
// Lines that begin with ";" are comments, and they, blank lines and other
// lines that name no file are headings between the files.
#pragma once

#include <optional>
#include <string_view>

#include "listing/free_columns_reader.h"
#include "listing/listing_events.h"

namespace dirlume {

// The file of a line: its first word as the name (mostly an 8.3 name of up
// to 12 characters, but any length), the rest after the blanks as the
// description; size and date empty. Nothing for a line that names no file:
// a comment, a continuation, a first word with no letter or digit or with a
// character DOS does not allow in a name ("----", "=====", "[Games]"), or a
// line with a size and a date after the name, which is no FILES.BBS line.
std::optional<ListedFile> filesBbsFile(std::string_view line, DateOrder order);

// Its lines read by the rules above (see FreeColumnsReader).
class FilesBbsReader final : public FreeColumnsReader {
 public:
  FilesBbsReader(ListingEvents& events, const ReadingRules& rules);
};

}  // namespace dirlume
