// Fuzzing an area's search file, which anyone who can write the output
// folder may change, and the words of any text: a file read as entries
// never crashes the reader, the index made of them is a script of JSON
// for every shard, and the words of any bytes are folded, never empty and
// never longer than a word may be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_require.h"
#include "render/search/search_index.h"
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

  const std::string file = "dirlume search 1\n" + std::string(text);
  if (const auto entries = readSearchSource(file)) {
    const auto shards = searchShards({{"area", "Area", "area.html", *entries}});
    fuzz::require(shards.contains("areas.js"), "the list of the areas is there");
    for (const auto& [name, script] : shards) {
      fuzz::require(script.starts_with("dirlumeSearch(\"") && script.ends_with(");\n"), "every shard is one call");
    }
  }
  return 0;
}
