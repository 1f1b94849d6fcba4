// What the board's search knows of one area, written as the area's listing
// is read: search/NAME.txt in the output folder, one line per file with
// what a result shows and the words it is found by. The build reads these
// files back to make the index the search page loads (search_index.h), so
// that an area skipped as up to date is not read again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/listing_output.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// The folder of the index in the output folder, and the area's file in it.
inline constexpr std::string_view searchFolder = "search";
std::string searchSourceName(std::string_view areaName);

// How much of a description a result shows, in bytes.
inline constexpr std::size_t searchDescriptionStart = 80;

// One file as the search knows it; every text UTF-8.
struct SearchEntry {
  std::string id;           // of its row (row_ids.h)
  std::string name;
  std::string size;         // the bytes in decimal; empty when there is no number
  std::string date;         // YYYY-MM-DD; empty when there is none
  std::string description;  // its start: the lines joined, cut at searchDescriptionStart
  std::vector<std::string> nameWords;   // folded, each once
  std::vector<std::string> otherWords;  // those of the description that the name has not
  friend bool operator==(const SearchEntry&, const SearchEntry&) = default;
};

// The area's search file as an output of its listing.
std::unique_ptr<ListingOutput> searchSource(OutputWriter& file, const PageSettings& settings);

// The entries of a search file; nothing when it is not one (of an older
// program, or cut short).
std::optional<std::vector<SearchEntry>> readSearchSource(std::string_view text);

}  // namespace dirlume
