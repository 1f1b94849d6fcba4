// The index the search page loads, made from the areas' search data
// (search_source.h): a few scripts in the search folder that the page adds
// as it needs them, so that it works from any web server and from a disk
// (file://), where a page may load scripts but fetch nothing:
// - areas.js: every area (name, title, page, files, and where its records
//   are: the number of its first record shard and its first row's place
//   there), the record shards (name and rows), the numbers of the word
//   shards there are, searchRowsPerShard and searchBuckets;
// - w-N.js: the words whose key (search_words.h) falls in bucket N
//   (searchBucket), in the order first met, each with the files it is in,
//   as one text: entries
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
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/search/search_prepared.h"
#include "render/search/search_source.h"

namespace dirlume {

// The rows of one record shard.
inline constexpr std::size_t searchRowsPerShard = 4000;
// How many word shards the keys are spread over: few enough that a build
// writes few files, many enough that a query loads little.
inline constexpr std::size_t searchBuckets = 24;
// One area in this many ends a group, by its name's hash.
inline constexpr std::uint32_t searchGroupSpread = 16;

// The word shard of a key: its characters' codes, each step the number
// before times 31 plus the code, modulo searchBuckets. The page's script
// counts the same.
std::size_t searchBucket(std::string_view key);

// Whether the group of areas ends after the area `name`.
bool endsSearchGroup(std::string_view name);

// A shard of records before it is packed: its name (without ".js") and
// its columns one after the other.
struct SearchRecordText {
  std::string name;
  std::string text;
};

// The script of a shard of records, packed.
std::string searchRecordScript(const SearchRecordText& records);

class SearchWordTable;

// Makes the index an area at a time, in the order of the site, so that a
// build can make it as the areas are read: each area's words numbered and
// its rows joined to theirs as it comes, each shard of records handed out
// once its last area has come, to be packed on any thread. Once closed,
// the word shards may be made on several threads at once.
class SearchIndexMaker {
 public:
  SearchIndexMaker();
  ~SearchIndexMaker();
  SearchIndexMaker(const SearchIndexMaker&) = delete;
  SearchIndexMaker& operator=(const SearchIndexMaker&) = delete;

  void add(PreparedSearchArea area);
  // The shards of records whose last area has come since the last take.
  std::vector<SearchRecordText> takeRecords();
  // Ends the last shard of records (takeRecords gives it) and sorts the
  // words into their shards; nothing may be added after.
  void close();
  // After close: the numbers of the word shards that hold words, the
  // script of one of them (file name "w-N.js"), and areas.js.
  std::vector<std::size_t> wordBuckets() const;
  std::string wordScript(std::size_t bucket) const;
  std::string areasScript() const;

 private:
  struct AreaPlace {
    std::string name;
    std::string title;
    std::string page;
    std::size_t files = 0;
    std::size_t shard = 0;   // its first record shard
    std::size_t offset = 0;  // its first row's place there
    std::size_t pageFiles = 0;  // the most files on one of its pages; 0 for one
  };
  void closeShard();
  void addRecords(std::string name, std::size_t rows, std::string text);

  std::unique_ptr<SearchWordTable> words_;
  std::vector<AreaPlace> areas_;
  std::vector<std::pair<std::string, std::size_t>> shards_;  // the record shards: name, rows
  // The areas of the shard being filled.
  struct OpenArea {
    std::string name;
    std::array<std::string, searchColumnCount> columns;
  };
  std::vector<OpenArea> open_;
  std::size_t openRows_ = 0;
  std::vector<SearchRecordText> records_;
  std::vector<std::vector<std::uint32_t>> inBucket_;  // after close: each shard's words, in the order first met
};

// Every file of the index by its name in the search folder, made on this
// thread; an area's number is its place in `areas`.
std::map<std::string, std::string> searchShards(std::vector<SearchArea> areas);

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
