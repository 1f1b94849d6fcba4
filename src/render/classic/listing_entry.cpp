#include "render/classic/listing_entry.h"

#include <algorithm>
#include <array>

#include "listing/pcboard_columns.h"
#include "text/blanks.h"

namespace dirlume {
namespace {

constexpr std::size_t nameWidth = pcboardNameColumns.width;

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
  return {trimBlanks(columnsOf(line, pcboardNameColumns)), columnsOf(line, pcboardSizeColumns),
          columnsOf(line, pcboardDateColumns), columnsOf(line, pcboardDescriptionColumns)};
}

}  // namespace dirlume
