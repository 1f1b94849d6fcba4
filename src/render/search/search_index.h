// The index the search page loads, made from the areas' search files: small
// scripts in the search folder that the page adds as it needs them, so that
// it works from any web server and from a disk (file://), where a page may
// load scripts but fetch nothing:
// - areas.js: every area (name, title, page, files), the numbers of the
//   word shards there are, searchRowsPerShard and searchBuckets;
// - w-N.js: the words whose key (search_words.h) falls in bucket N
//   (searchBucket), each with the files it is in: by area number, then the
//   area's first file's row times two, plus one when the word is in the
//   name, and for each later file the rows since the one before, the same;
//   numbers in base 36;
// - r-NAME-N.js: the N-th searchRowsPerShard files of area NAME, what a
//   result shows of each: its row's id, name, size as the page shows it,
//   date (YYYY-MM-DD) and the start of its description.
// Each script calls dirlumeSearch(its name, its data).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "render/search/search_source.h"

namespace dirlume {

// The files of an area in one shard of rows.
inline constexpr std::size_t searchRowsPerShard = 250;
// How many word shards the keys are spread over: few enough that a build
// writes few files, many enough that a query loads little.
inline constexpr std::size_t searchBuckets = 128;

// The word shard of a key: its characters' codes, each step the number
// before times 31 plus the code, modulo searchBuckets. The page's script
// counts the same.
std::size_t searchBucket(std::string_view key);

struct SearchArea {
  std::string name;
  std::string title;
  std::string page;  // relative to the output folder
  std::vector<SearchEntry> files;
};

// Every file of the index by its name in the search folder, in the areas'
// order (an area's number is its place in `areas`).
std::map<std::string, std::string> searchShards(const std::vector<SearchArea>& areas);

}  // namespace dirlume
