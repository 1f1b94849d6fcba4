// What the board's search knows of one area, gathered in memory as the
// area's listing is read (a FileListener beside the page's outputs) or,
// for an area the build skips as up to date, from the area's JSON list
// that the same reading wrote: what a result shows of each file, in
// columns, and the texts each file is found by. The index the search page
// loads is made of these (search_prepared.h, search_index.h); nothing of
// them is written twice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/file_records.h"

namespace dirlume {

// The folder of the index in the output folder.
inline constexpr std::string_view searchFolder = "search";

// How much of a description a result shows, in bytes.
inline constexpr std::size_t searchDescriptionStart = 80;

// The columns of what a result shows, each value ending in a line end:
// the name, the start of the description (its lines joined, cut at
// searchDescriptionStart), the size as the page shows it, the date
// (YYYY-MM-DD), and for a name met again in the area the number its row's
// id ends with (row_ids.h; empty for the first), since the page's script
// makes the id of a row from its name.
enum class SearchColumn : std::size_t { name, description, size, date, repeat };
inline constexpr std::size_t searchColumnCount = 5;

struct SearchArea {
  std::string name;
  std::string title;
  std::string page;  // relative to the output folder
  std::size_t files = 0;
  // Each file's name, then its description's lines joined by line ends,
  // and where each of the two ends: what it is found by, and most of what
  // a result shows.
  std::string texts = {};
  std::vector<std::size_t> textEnds = {};
  // The rest of it, a file at a time: the size in bytes (-1 for none), the
  // date (YYYY-MM-DD, or empty) and the number of a repeated name (0 for none).
  std::vector<std::int64_t> sizes = {};
  std::string dates = {};  // searchDateLength characters a file, blanks for none
  std::vector<std::uint32_t> repeats = {};
  // The most files on one of its pages (numbered pages, page_numbers.h); 0
  // for one page. A result links to the page that holds its row.
  std::size_t pageFiles = 0;
  friend bool operator==(const SearchArea&, const SearchArea&) = default;
};

inline constexpr std::size_t searchDateLength = 10;

// The columns of what a result shows of the area's files.
std::array<std::string, searchColumnCount> searchColumnsOf(const SearchArea& area);

// Gathers an area's files as they are read.
class SearchGatherer final : public FileListener {
 public:
  explicit SearchGatherer(SearchArea& area) : area_(area) {}
  void file(const FileRecord& file) override;
  // One file: its row's id, name, size in bytes, date (YYYY-MM-DD or
  // empty) and description lines.
  void add(std::string_view id, std::string_view name, std::optional<std::int64_t> size, std::string_view date,
           const std::vector<std::string>& description);

 private:
  SearchArea& area_;
};

// The files of an area's JSON list (json_list.h) told to `gatherer`; false,
// and maybe some of them told, when the text is no such list.
bool gatherSearchList(std::string_view json, SearchGatherer& gatherer);

}  // namespace dirlume
