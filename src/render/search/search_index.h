// The index the search page loads, made from the areas' search data
// (search_source.h): a few scripts in the search folder that the page adds
// as it needs them, so that it works from any web server and from a disk
// (file://), where a page may load scripts but fetch nothing:
// - areas.js: every area (name, title, page, files, and where its records
//   are: the number of its first record shard and its first row's place
//   there), the record shards (name and rows), the numbers of the word
//   shards there are, searchRowsPerShard and searchBuckets;
// - w-N.js: the words whose key (search_words.h) falls in bucket N
//   (searchBucket), each with the files it is in, as one text: entries
//   "WORD FILES" parted by ",", FILES the areas parted by ";", each the
//   area's number (after the first, how many on from the one before) and
//   then the rows: the first row times two, plus one when the word is in
//   the name, and for each later file the rows since the one before, the
//   same; every number in searchDigits, least significant first;
// - r-AREA.K.js: records, what a result shows of each file: the columns
//   (SearchColumn), each row's value and a line end, column after column,
//   packed (search_packing.h). Whole areas one after the other, from AREA
//   on, until the shard holds searchRowsPerShard rows or an area's name
//   ends its group (one in searchGroupSpread, by a hash); an area of more
//   rows is parted into shards of its own (K its part). A change of one
//   area so moves no other area's rows but those after it in its group,
//   and mostly none but its own.
// Each script calls dirlumeSearch(its name, its data).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/search/search_source.h"

namespace dirlume {

// The rows of one record shard.
inline constexpr std::size_t searchRowsPerShard = 4000;
// How many word shards the keys are spread over: few enough that a build
// writes few files, many enough that a query loads little.
inline constexpr std::size_t searchBuckets = 32;
// One area in this many ends a group, by its name's hash.
inline constexpr std::uint32_t searchGroupSpread = 16;
// The digits of the numbers of the word shards: the first 32 end a number
// (0 to 31), the others stand for 0 to 31 with more digits after them.
inline constexpr std::string_view searchDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

// The word shard of a key: its characters' codes, each step the number
// before times 31 plus the code, modulo searchBuckets. The page's script
// counts the same.
std::size_t searchBucket(std::string_view key);

// Whether the group of areas ends after the area `name`.
bool endsSearchGroup(std::string_view name);

// Every file of the index by its name in the search folder; an area's
// number is its place in `areas`.
std::map<std::string, std::string> searchShards(const std::vector<SearchArea>& areas);

// What an index's areas.js tells of it: its areas' names in order and the
// names of its files; nothing when the script is no such list.
struct SearchIndexFiles {
  std::vector<std::string> areas;
  std::vector<std::string> files;
};
std::optional<SearchIndexFiles> searchIndexFiles(std::string_view areasScript);

// Whether `name` is of the search folder's own naming: areas.js, a word
// or record shard, or an area's search file of an older build (AREA.txt).
bool isSearchFileName(std::string_view name);

}  // namespace dirlume
