// A small board for the build tests, on disk and in memory alike: a site
// file of two areas, and listing lines whose fields stand in their columns.
#pragma once

#include <string>

#include "support/listing_lines.h"

namespace dirlume {

// A file line of a listing, ended by CR LF.
inline std::string boardFileLine(const std::string& name, long long size, const std::string& date,
                                 const std::string& text) {
  return fileLine(name, std::to_string(size), date, text) + "\r\n";
}

// Utilities (utils.lst) and Games (games.lst), each listing with one header
// line, built as classic pages, whose markup the tests look for.
inline const std::string sampleSiteFormatLine = "format = \"classic\"\n";
inline const std::string sampleSiteText =
    "title = \"Lantern Room\"\n"
    "output = \"www\"\n" +
    sampleSiteFormatLine +
    "link_prefix = \"files/{name}/\"\n"
    "header_lines = 1\n"
    "[[area]]\n"
    "name = \"utils\"\n"
    "title = \"Utilities\"\n"
    "listing = \"utils.lst\"\n"
    "description = \"Tools\"\n"
    "[[area]]\n"
    "name = \"games\"\n"
    "title = \"Games\"\n"
    "listing = \"games.lst\"\n";

// The same board with modern pages.
inline const std::string modernSampleSiteText = [] {
  std::string text = sampleSiteText;
  text.replace(text.find(sampleSiteFormatLine), sampleSiteFormatLine.size(), "format = \"modern\"\n");
  return text;
}();

}  // namespace dirlume
