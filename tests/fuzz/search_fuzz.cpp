// Fuzzing what the board's search reads of the output folder, which anyone
// who can write there may change, and the words of any text: any bytes
// read as an area's JSON list never crash the reader, and the index made
// of what it gives is a script for every shard; any bytes unpacked as
// records stay within the limit; and the words of any bytes are folded,
// never empty and never longer than a word may be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_require.h"
#include "render/search/search_index.h"
#include "render/search/search_packing.h"
#include "render/search/search_source.h"
#include "render/search/search_words.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dirlume;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> words;
  appendSearchWords(words, text);
  for (const std::string& word : words) {
    fuzz::require(!word.empty(), "no empty word");
    fuzz::require(word.size() <= longestSearchWord * 4, "a word is cut at its longest");
    for (const char c : word) fuzz::require(c < 'A' || c > 'Z', "ASCII letters in lower case");
    const std::string key = searchKey(word);
    fuzz::require(!key.empty() && key.size() <= searchKeyLength, "a word has a key");
    fuzz::require(searchBucket(key) < searchBuckets, "a key has a bucket");
  }

  // The same bytes as an area's JSON list, which a build reads back.
  SearchArea area{"area", "Area", "area.html"};
  SearchGatherer gatherer(area);
  if (gatherSearchList(text, gatherer)) {
    const auto shards = searchShards({area});
    if (const auto index = searchIndexFiles(shards.at("areas.js"))) {
      for (const std::string& name : index->files) fuzz::require(shards.contains(name), "areas.js names its shards");
    } else {
      fuzz::require(false, "areas.js is read back");
    }
    fuzz::require(shards.contains("areas.js"), "the list of the areas is there");
    for (const auto& [name, script] : shards) {
      fuzz::require(script.starts_with("dirlumeSearch(\"") && script.ends_with(");\n"), "every shard is one call");
      fuzz::require(isSearchFileName(name), "every shard is of the search folder's naming");
    }
  }
  // And as the list of an index, and as packed records.
  if (const auto index = searchIndexFiles(text)) {
    for (const std::string& name : index->files) fuzz::require(isSearchFileName(name), "only the index's names");
  }
  if (const auto unpacked = unpackedText(text, 1 << 16)) fuzz::require(unpacked->size() <= 1 << 16, "within its limit");
  return 0;
}
