// The words the board's search finds files by, as the index and the search
// page both make them: a text folded (ASCII in lower case, the letters with
// accents to their base letters by fold_table.h, combining marks left out)
// and cut at every ASCII character that is no letter or digit and at the
// no-break space; every other character beyond ASCII is part of a word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

// A word is kept to its first this many characters; the page cuts the
// words of a query the same.
inline constexpr std::size_t longestSearchWord = 32;
// How many characters of a word name its shard of the index.
inline constexpr std::size_t searchKeyLength = 2;

// A folded word's hash (FNV-1a, 32 bits), as the splitter tells it.
std::uint32_t searchWordHash(std::string_view word);

// Tells the folded words of UTF-8 texts in order, each to take() with its
// searchWordHash, made as the word is folded. Bytes that are not UTF-8
// end a word.
class SearchWordSplitter {
 public:
  virtual ~SearchWordSplitter() = default;
  void split(std::string_view text);

 private:
  virtual void take(std::string_view word, std::uint32_t hash) = 0;
  std::string word_;  // kept for its room
};

// The folded words of `text` in order, added to `words`.
void appendSearchWords(std::vector<std::string>& words, std::string_view text);

// The shard of the index that `word` (folded, not empty) is in: its first
// searchKeyLength characters, each a-z or 0-9 as it is and "_" for any
// other; a one-character word's is that character alone.
std::string searchKey(std::string_view word);

}  // namespace dirlume
