#include "render/search/search_words.h"

#include <algorithm>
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

// The ASCII character `c` folds to; 0 for a character beyond ASCII that
// folds to none.
char foldedAscii(char32_t c) {
  if (c <= lastAscii) return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  const auto row = std::lower_bound(std::begin(foldTable), std::end(foldTable), c,
                                    [](const FoldRow& r, char32_t wanted) { return r.codePoint < wanted; });
  return row != std::end(foldTable) && row->codePoint == c ? row->folded : '\0';
}

std::size_t characterLength(std::string_view text) {
  const std::size_t length = validUtf8Length(text);
  return length == 0 ? 1 : length;
}

}  // namespace

void appendSearchWords(std::vector<std::string>& words, std::string_view text) {
  std::string word;
  std::size_t characters = 0;
  auto end = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
    characters = 0;
  };
  auto add = [&](std::string_view character) {
    if (characters < longestSearchWord) word.append(character);
    ++characters;
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = validUtf8Length(text.substr(at));
    if (length == 0) {
      end();
      ++at;
      continue;
    }
    const std::string_view bytes = text.substr(at, length);
    at += length;
    char32_t c = 0;
    Utf8Character decoded(static_cast<std::uint8_t>(bytes[0]));
    for (std::size_t i = 1; i < bytes.size(); ++i) decoded.take(static_cast<std::uint8_t>(bytes[i]));
    c = decoded.value().value_or(0);
    if (c >= firstCombiningMark && c <= lastCombiningMark) continue;
    if (c == noBreakSpace) {
      end();
      continue;
    }
    const char ascii = foldedAscii(c);
    if (ascii != '\0') {
      if (isAsciiWordChar(static_cast<unsigned char>(ascii))) {
        add(std::string_view(&ascii, 1));
      } else {
        end();
      }
    } else if (c > lastAscii) {
      add(bytes);
    } else {
      end();
    }
  }
  end();
}

std::string searchKey(std::string_view word) {
  std::string key;
  for (std::size_t at = 0; at < word.size() && key.size() < searchKeyLength; at += characterLength(word.substr(at))) {
    const auto byte = static_cast<unsigned char>(word[at]);
    key += isAsciiWordChar(byte) ? static_cast<char>(byte) : '_';
  }
  return key;
}

}  // namespace dirlume
