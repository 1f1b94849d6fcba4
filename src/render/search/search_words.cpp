/*
 * Cuts UTF-8 text into folded words and works out a word's hash and shard key. split() goes
 * through the text from its start and hands each word to take() as soon as it ends: a plain ASCII
 * word from a buffer on the stack, any other from word_, built character by character. Both ways
 * hash the kept bytes by the same steps, so a word's hash does not depend on the way taken.
 * searchKey() needs a word already folded, since a capital would become "_".
 */
#include "render/search/search_words.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "render/search/fold_table.h"
#include "text/utf8.h"

namespace dirlume {
namespace {

constexpr char32_t noBreakSpace = 0xA0;
constexpr char32_t firstCombiningMark = 0x300;
constexpr char32_t lastCombiningMark = 0x36F;
constexpr char32_t lastAscii = 0x7F;

bool isAsciiWordChar(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Each ASCII letter and digit as it folds (lower case); 0 for every other byte.
constexpr std::array<char, 256> asciiWordTable = [] {
  std::array<char, 256> table{};
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<unsigned char>(c)] = c;
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<unsigned char>(c)] = static_cast<char>(c - 'A' + 'a');
  for (char c = '0'; c <= '9'; ++c) table[static_cast<unsigned char>(c)] = c;
  return table;
}();

// The ASCII character `c` folds to; 0 for a character beyond ASCII that
// folds to none.
char foldedAscii(char32_t c) {
  if (c <= lastAscii) return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  // The search by halves needs foldTable sorted by rising codePoint. It gives the first row not
  // below `c`, which may be another character's, hence the equality test after it.
  const auto row = std::lower_bound(std::begin(foldTable), std::end(foldTable), c,
                                    [](const FoldRow& r, char32_t wanted) { return r.codePoint < wanted; });
  return row != std::end(foldTable) && row->codePoint == c ? row->folded : '\0';
}

constexpr std::uint32_t hashOffsetBasis = 2166136261U;
constexpr std::uint32_t hashPrime = 16777619U;

// Without the cast, a byte above 0x7F would be sign-extended where char is signed and change the
// hash's upper bits.
std::uint32_t hashStep(std::uint32_t hash, char c) { return (hash ^ static_cast<unsigned char>(c)) * hashPrime; }

// At least 1 even for bytes that are not UTF-8, so that a loop stepping by it moves on.
std::size_t characterLength(std::string_view text) {
  const std::size_t length = validUtf8Length(text);
  return length == 0 ? 1 : length;
}

}  // namespace

std::uint32_t searchWordHash(std::string_view word) {
  std::uint32_t hash = hashOffsetBasis;
  for (const char c : word) hash = hashStep(hash, c);
  return hash;
}

void SearchWordSplitter::split(std::string_view text) {
  word_.clear();
  std::size_t characters = 0;
  // Separators in a row leave word_ empty, so no empty word is told.
  auto end = [&] {
    if (!word_.empty()) take(word_, searchWordHash(word_));
    word_.clear();
    characters = 0;
  };
  for (std::size_t at = 0; at < text.size();) {
    const auto first = static_cast<unsigned char>(text[at]);
    // A run of ASCII letters and digits, the most of every listing, folded
    // and hashed as it is looked through.
    if (characters == 0 && asciiWordTable[first] != 0) {
      char folded[longestSearchWord];
      std::size_t length = 0;
      std::uint32_t hash = hashOffsetBasis;
      std::size_t end = at;
      for (; end < text.size(); ++end) {
        const char c = asciiWordTable[static_cast<unsigned char>(text[end])];
        if (c == 0) break;
        // Characters past the limit are passed over but neither kept nor hashed: a run of 40
        // letters gives one word of 32, not a second of 8.
        if (length < longestSearchWord) {
          folded[length++] = c;
          hash = hashStep(hash, c);
        }
      }
      // A byte beyond ASCII may carry the word on: in "café" the run "caf" is dropped here with
      // `at` unmoved, and the steps below read it again from its "c".
      if (end == text.size() || static_cast<unsigned char>(text[end]) <= lastAscii) {
        take(std::string_view(folded, length), hash);
        at = end;
        continue;
      }
    }
    // Between words, an ASCII character that is no letter or digit ends none.
    if (characters == 0 && first <= lastAscii && asciiWordTable[first] == 0) {
      ++at;
      continue;
    }
    if (first <= lastAscii) {
      ++at;
      const char folded = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : static_cast<char>(first);
      if (isAsciiWordChar(static_cast<unsigned char>(folded))) {
        // Counted past the limit too, in characters and not bytes; while the count is above 0, the
        // quick run above cannot start inside a word.
        if (characters++ < longestSearchWord) word_ += folded;
      } else {
        end();
      }
      continue;
    }
    const std::size_t length = validUtf8Length(text.substr(at));
    if (length == 0) {
      end();
      ++at;
      continue;
    }
    const std::string_view bytes = text.substr(at, length);
    at += length;
    Utf8Character decoded(static_cast<std::uint8_t>(bytes[0]));
    for (std::size_t i = 1; i < bytes.size(); ++i) decoded.take(static_cast<std::uint8_t>(bytes[i]));
    const char32_t c = decoded.value().value_or(0);
    // Neither counted nor ending the word: "e", U+0301, "t" gives "et".
    if (c >= firstCombiningMark && c <= lastCombiningMark) continue;
    if (c == noBreakSpace) {
      end();
      continue;
    }
    const char ascii = foldedAscii(c);
    if (ascii != '\0') {
      if (isAsciiWordChar(static_cast<unsigned char>(ascii))) {
        if (characters++ < longestSearchWord) word_ += ascii;
      } else {
        end();
      }
    } else if (c > lastAscii) {
      if (characters++ < longestSearchWord) word_.append(bytes);
    } else {
      end();
    }
  }
  end();
}

void appendSearchWords(std::vector<std::string>& words, std::string_view text) {
  class Appender final : public SearchWordSplitter {
   public:
    explicit Appender(std::vector<std::string>& words) : words_(words) {}

   private:
    // Copied, as `word` views a buffer that the splitter reuses.
    void take(std::string_view word, std::uint32_t) override { words_.emplace_back(word); }
    std::vector<std::string>& words_;
  };
  Appender(words).split(text);
}

std::string searchKey(std::string_view word) {
  std::string key;
  // Steps by whole characters, so one of several bytes gives a single "_": "aж" has the key "a_".
  for (std::size_t at = 0; at < word.size() && key.size() < searchKeyLength; at += characterLength(word.substr(at))) {
    const auto byte = static_cast<unsigned char>(word[at]);
    key += isAsciiWordChar(byte) ? static_cast<char>(byte) : '_';
  }
  return key;
}

}  // namespace dirlume
