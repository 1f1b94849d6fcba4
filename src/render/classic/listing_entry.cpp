#include "render/classic/listing_entry.h"

#include <algorithm>
#include <array>

namespace dirlume {
namespace {

// The bytes of the column range starting at 1-based `column`, at most
// `width` of them; empty when the line ends before the column.
std::string_view columns(std::string_view line, std::size_t column, std::size_t width) {
  if (line.size() < column) return {};
  return line.substr(column - 1, width);
}

std::string_view trimSpaces(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

constexpr std::size_t nameWidth = 12;

// Without a branch: names mix cases unpredictably.
char lowerCase(char byte) {
  bool upper = static_cast<unsigned char>(byte - 'A') < 26;
  return static_cast<char>(byte + (upper ? 'a' - 'A' : 0));
}

char withoutAngleBracket(char byte) { return byte == '<' ? '(' : byte == '>' ? ')' : byte; }

// A fixed size, so that the compiler turns a block into vector operations.
constexpr std::size_t blockSize = 16;

void replaceInBlock(char* block) {
  for (std::size_t i = 0; i < blockSize; ++i) block[i] = withoutAngleBracket(block[i]);
}

}  // namespace

void replaceAngleBrackets(std::string& text) {
  char* bytes = text.data();
  const std::size_t size = text.size();
  if (size < blockSize) {
    for (std::size_t at = 0; at < size; ++at) bytes[at] = withoutAngleBracket(bytes[at]);
    return;
  }
  // The tail is done as a last whole block that overlaps the one before; it
  // is taken before any block is stored back, and replacing twice changes
  // nothing.
  std::array<char, blockSize> last;
  std::copy_n(bytes + size - blockSize, blockSize, last.begin());
  for (std::size_t at = 0; at + blockSize <= size; at += blockSize) replaceInBlock(bytes + at);
  replaceInBlock(last.data());
  std::copy_n(last.begin(), blockSize, bytes + size - blockSize);
}

ListingEntry splitListingLine(std::string& line) {
  replaceAngleBrackets(line);
  // A fixed count where the line allows it, so that the loop has no
  // unpredictable end.
  char* bytes = line.data();
  const std::size_t nameColumns = line.size() >= nameWidth ? nameWidth : line.size();
  if (nameColumns == nameWidth) {
    for (std::size_t at = 0; at < nameWidth; ++at) bytes[at] = lowerCase(bytes[at]);
  } else {
    for (std::size_t at = 0; at < nameColumns; ++at) bytes[at] = lowerCase(bytes[at]);
  }
  return {trimSpaces(columns(line, 1, nameWidth)), columns(line, 14, 8), columns(line, 24, 8),
          columns(line, 33, std::string_view::npos)};
}

}  // namespace dirlume
