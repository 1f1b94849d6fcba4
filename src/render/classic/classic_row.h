// One listing line written as the classic page's row, cut as
// splitListingLine cuts it, straight from the listed bytes into the page's
// buffer: the line is neither copied nor changed.
#pragma once

#include <string>
#include <string_view>

#include "system/output_writer.h"

namespace dirlume {

class ClassicRowWriter {
 public:
  explicit ClassicRowWriter(std::string_view linkPrefix);

  // A line that names a file as its row, with the description cell left
  // open; any other line as its description alone, for the row above.
  void write(OutputWriter& page, std::string_view line);

 private:
  // A line too short for every column, cut from a copy by splitListingLine.
  void writeCut(OutputWriter& page, std::string_view line);

  std::string linkPrefix_;
  std::string rowHead_;       // the row's start up to the link's address, the prefix with it
  bool encodesSchemeMarks_;   // ":" and "&" of a name are encoded too (see writeLinkAddress)
  std::string cut_;           // the copy of a short line
};

}  // namespace dirlume
