// The index the search page loads, made from the areas' search data
// (search_source.h): a few scripts in the search folder that the page adds
// as it needs them, so that it works from any web server and from a disk
// (file://), where a page may load scripts but fetch nothing:
// - areas.js: every area (name, title, page, files, and where its records
//   are: its group's number and its first row's place in the group), the
//   groups (the first area's name and the rows), the numbers of the word
//   shards there are, searchRowsPerShard and searchBuckets;
// - w-N.js: the words whose key (search_words.h) falls in bucket N
//   (searchBucket), each with the files it is in, as one text: entries
//   "WORD FILES" parted by ",", FILES the areas parted by ";", each the
//   area's number (after the first, how many on from the one before) and
//   then the rows: the first row times two, plus one when the word is in
//   the name, and for each later file the rows since the one before, the
//   same; every number in searchDigits, least significant first;
// - r-AREA.K.js: the K-th searchRowsPerShard rows of the group of areas
//   that begins with AREA: the columns of what a result shows
//   (SearchColumn), each row's value and a line end, column after column,
//   packed (search_packing.h).
// A group of areas ends after an area whose name's hash says so (one in
// searchGroupSpread), so that a change of one area moves no rows of
// another group, and the shards of the others stay as they are.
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
