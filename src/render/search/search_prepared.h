// One area of the board's search made ready for the index, on any thread
// and apart from every other area: the columns of what a result shows,
// and the area's words, each once, in the order first met, with the rows
// it is in coded as the word shards hold them (search_index.h). The
// index then only numbers the words and joins the areas' rows, an area
// at a time, and the area's texts are gone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/search/search_source.h"

namespace dirlume {

// The digits of the numbers of the word shards: the first 32 end a number
// (0 to 31), the others stand for 0 to 31 with more digits after them.
inline constexpr std::string_view searchDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

// The most digits of one number.
inline constexpr std::size_t mostSearchDigits = 7;

// Appends `value` in searchDigits, least significant first.
void appendSearchNumber(std::string& out, std::uint32_t value);
// The same put at `out`, which has room for mostSearchDigits; the end of
// what it put.
char* putSearchNumber(char* out, std::uint32_t value);

struct PreparedSearchArea {
  std::string name;
  std::string title;
  std::string page;
  std::size_t files = 0;
  std::array<std::string, searchColumnCount> columns = {};
  std::size_t pageFiles = 0;  // the most files on one of the area's pages; 0 for one
  // The words one after the other, wordEnds[i] where the i-th ends.
  std::string words = {};
  std::vector<std::uint32_t> wordEnds = {};
  // Each word's rows in the area: the first row times two, plus one when
  // the word is in the name, then for each later file the rows since the
  // one before, the same; postingEnds[i] where the i-th word's end.
  std::string postings = {};
  std::vector<std::uint32_t> postingEnds = {};

  std::size_t wordCount() const { return wordEnds.size(); }
  std::string_view word(std::size_t at) const { return slice(words, wordEnds, at); }
  std::string_view posting(std::size_t at) const { return slice(postings, postingEnds, at); }

 private:
  static std::string_view slice(std::string_view all, const std::vector<std::uint32_t>& ends, std::size_t at) {
    const std::uint32_t from = at == 0 ? 0 : ends[at - 1];
    return all.substr(from, ends[at] - from);
  }
};

// A file's words are its name's first, then those of its description the
// name has not; a word met again in the same file counts once, as the
// first time.
PreparedSearchArea prepareSearchArea(SearchArea area);

}  // namespace dirlume
