// The outputs one listing can be written as, and their names as the command
// line and the site file spell them. A page format is one a board's pages
// and index can have; the JSON list is an output of its own, written beside
// every page of a board or alone by `convert`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

enum class OutputFormat {
  classic,  // the old layout, byte for byte
  modern,   // HTML5 in UTF-8: the banner, colours, sorting and a filter
  json,     // the list of the listing's files
};

std::string_view nameOf(OutputFormat format);
// Whether a board's pages, index and new-files page can have the format.
bool isPageFormat(OutputFormat format);

// The format of a name; nothing for none.
std::optional<OutputFormat> outputFormatNamed(std::string_view name);
// The same, for page formats only.
std::optional<OutputFormat> pageFormatNamed(std::string_view name);

// Every named output's name, and every page format's, in the order of the table.
std::vector<std::string> outputFormatNames();
std::vector<std::string> pageFormatNames();
// "\"classic\", \"modern\"": for messages that list the page formats.
std::string pageFormatChoices();

}  // namespace dirlume
