// The numbered pages of a large area: which page holds a file, how many
// pages an area has, and what the pages after the first are called.
//
// The first page keeps the area's page name; page N (2 and on) puts "-N"
// before the name's last dot ("utils.html", "utils-2.html", "utils-3.html"),
// or after the name when it has none ("utils", "utils-2"). The number is
// written without leading zeros, so that every page has one name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

// The default of `page_files` on a modern board: the most files on one page.
inline constexpr std::size_t defaultPageFiles = 2000;

// The page (from 1) of the file at `index` (from 0) of its listing, with
// at most `pageFiles` files a page; 0 means one page for all.
inline std::size_t pageOfFile(std::size_t index, std::size_t pageFiles) {
  return pageFiles == 0 ? 1 : index / pageFiles + 1;
}

// How many pages `files` files take: at least one, for an empty listing too.
inline std::size_t pageCount(std::size_t files, std::size_t pageFiles) {
  return pageFiles == 0 || files == 0 ? 1 : (files + pageFiles - 1) / pageFiles;
}

// The name of page `number` of the page called `page`: `page` itself for
// the first. A path keeps its folders: only the part after the last "/" is
// numbered.
std::string numberedPageName(std::string_view page, std::size_t number);

// The number of the page `name` is of `page`'s numbered pages (2 and on);
// nothing when it is no such name (the first page included).
std::optional<std::size_t> numberOfPage(std::string_view name, std::string_view page);

}  // namespace dirlume
