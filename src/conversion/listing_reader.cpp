#include "conversion/listing_reader.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "errors/run_error.h"

namespace dirlume {
namespace {

constexpr char endOfFileMark = 26;  // Ctrl-Z

constexpr bool isLineStop(char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0' || byte == endOfFileMark;
}

// Every byte that stops the copying of a line run is below 27; a word with
// no byte below 27 is passed over whole.
constexpr bool hasByteBelow27(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highBits = 0x8080808080808080;
  return ((word - ones * 27) & ~word & highBits) != 0;
}

const char* findLineStop(const char* from, const char* end) {
  for (;;) {
    std::uint64_t word;
    while (end - from >= 8 && (std::memcpy(&word, from, 8), !hasByteBelow27(word))) from += 8;
    const char* wordEnd = end - from >= 8 ? from + 8 : end;
    for (; from != wordEnd; ++from) {
      if (isLineStop(*from)) return from;
    }
    if (from == end) return end;
  }
}

void appendToLine(std::string& line, const char* bytes, std::size_t count) {
  if (line.size() + count > static_cast<std::size_t>(maxTextLength)) raiseError(illegalFunctionCall);
  line.append(bytes, count);
}

}  // namespace

ListingReader::ListingReader(std::unique_ptr<ByteSource> source)
    : source_(std::move(source)), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)) {}

bool ListingReader::byteAvailable() {
  if (ended_) return false;
  if (position_ == count_) {
    count_ = source_->read(buffer_.get(), bufferSize);
    position_ = 0;
    if (count_ == 0) ended_ = true;
  }
  if (!ended_ && buffer_[position_] == endOfFileMark) ended_ = true;
  return !ended_;
}

bool ListingReader::atEnd() { return !byteAvailable(); }

void ListingReader::readLine(std::string& line) {
  line.clear();
  if (!byteAvailable()) raiseError(inputPastEnd);
  while (byteAvailable()) {
    const char* start = buffer_.get() + position_;
    const char* stop = findLineStop(start, buffer_.get() + count_);
    appendToLine(line, start, static_cast<std::size_t>(stop - start));
    position_ += static_cast<std::size_t>(stop - start);
    // The buffer is used up, or a Ctrl-Z waits that byteAvailable() will meet.
    if (position_ == count_ || *stop == endOfFileMark) continue;
    ++position_;
    if (*stop == '\0') continue;
    if (*stop == '\r' && byteAvailable() && buffer_[position_] == '\n') ++position_;
    return;
  }
}

}  // namespace dirlume
