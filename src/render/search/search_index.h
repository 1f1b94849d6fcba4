// The index the search page loads, made from the areas' search files: small
// scripts in the search folder that the page adds as it needs them, so that
// it works from any web server and from a disk (file://), where a page may
// load scripts but fetch nothing:
// - areas.js: every area (name, title, page, files), the keys of the word
//   shards there are, and searchRowsPerShard;
// - w-KEY.js: the words whose first characters are KEY (search_words.h),
//   each with the files it is in: by area number, then each file's row
//   number times two, plus one when the word is in the name, in base 36;
// - r-NAME-N.js: the N-th searchRowsPerShard files of area NAME, what a
//   result shows of each: its row's id, name, size as the page shows it,
//   date (YYYY-MM-DD) and the start of its description.
// Each script calls dirlumeSearch(its name, its data).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "render/search/search_source.h"

namespace dirlume {

// The files of an area in one shard of rows.
inline constexpr std::size_t searchRowsPerShard = 50;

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
