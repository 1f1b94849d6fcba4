// Fuzzing the listing conversion: any bytes as a listing, with any header
// count and read size, must give exactly the page text an independent model
// of the line and column rules predicts (one row start per named line), or
// error 62 or 5 where the model expects them, and nothing else.
//
// Input layout: byte 0 picks the header count, byte 1 the most bytes one
// read of the source delivers (0: all at once), byte 2 how many times the
// rest is repeated to form the listing (so lines beyond 32,767 bytes and
// listings beyond one read buffer are reachable from small inputs).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "render/page_settings.h"
#include "system/byte_stream.h"
#include "render/classic/classic_page.h"
#include "listing/listing_reader.h"
#include "system/output_writer.h"
#include "errors/run_error.h"
#include "fuzz_require.h"

namespace {

using dirlume::fuzz::require;

constexpr std::string_view rowStartText = "<TR><TD ALIGN=LEFT VALIGN=TOP>";
constexpr std::string_view linkPrefix = "files/";
constexpr std::size_t longestLine = 32767;
constexpr std::size_t tailSize = 64;

// The byte loops of the harness itself carry no coverage tracing: it would
// only slow them down and tell the fuzzer nothing about the program.
#define HARNESS_LOOP __attribute__((no_sanitize("coverage")))

// The listing: the body repeated `repeats` times, never held whole.
struct VirtualListing {
  std::string_view body;
  std::size_t repeats = 1;

  std::size_t size() const { return body.size() * repeats; }
};

// Serves the listing in reads of at most `chunk` bytes.
class ListingSource final : public dirlume::ByteSource {
 public:
  ListingSource(const VirtualListing& listing, std::size_t chunk) : listing_(listing), chunk_(chunk) {}

  HARNESS_LOOP std::size_t read(char* buffer, std::size_t size) override {
    require(size > 0, "read asks for at least one byte");
    std::size_t count = std::min({size, chunk_, listing_.size() - position_});
    for (std::size_t done = 0; done < count;) {
      std::size_t offset = (position_ + done) % listing_.body.size();
      std::size_t piece = std::min(count - done, listing_.body.size() - offset);
      std::memcpy(buffer + done, listing_.body.data() + offset, piece);
      done += piece;
    }
    position_ += count;
    if (count == 0) ++readsAtEnd_;
    // A reader that keeps asking after the end would spin forever on a pipe.
    require(readsAtEnd_ <= 2, "at most two reads at the end", 2, static_cast<long long>(readsAtEnd_));
    return count;
  }

 private:
  const VirtualListing& listing_;
  std::size_t chunk_;
  std::size_t position_ = 0;
  std::size_t readsAtEnd_ = 0;
};

// A hash of a byte stream that does not depend on how the stream is cut
// into pieces: bytes gather into 8-byte words, each word is mixed in whole.
struct StreamHash {
  std::uint64_t value = 0x9e3779b97f4a7c15ULL;
  std::uint64_t word = 0;
  std::uint64_t length = 0;

  HARNESS_LOOP void add(std::string_view bytes) {
    for (char byte : bytes) {
      word = (word << 8) | static_cast<unsigned char>(byte);
      if ((++length & 7) == 0) mix();
    }
  }
  // The value, with the last partial word and the length mixed in.
  std::uint64_t result() const {
    StreamHash copy = *this;
    copy.mix();
    copy.word = length;
    copy.mix();
    return copy.value;
  }

 private:
  void mix() {
    value = (value ^ word) * 0xff51afd7ed558ccdULL;
    value ^= value >> 29;
    word = 0;
  }
};

// What the page wrote: counts, a hash and row-start matches; of the bytes
// themselves only the last few are kept. Held outside the sink, which the
// writer lets go when it closes.
struct PageRecord {
  StreamHash hash;
  std::size_t matched = 0;
  long long rowStarts = 0;
  std::string tail;
  bool committed = false;
};

class CountingSink final : public dirlume::ByteSink {
 public:
  explicit CountingSink(PageRecord& record) : record_(record) {}

  HARNESS_LOOP void write(const char* data, std::size_t size) override {
    require(!record_.committed, "no write after commit");
    std::string_view bytes(data, size);
    record_.hash.add(bytes);
    for (std::size_t at = 0; at < size; ++at) {
      if (record_.matched == 0) {
        // Only a "<" can begin a row start.
        const void* opening = std::memchr(data + at, '<', size - at);
        if (opening == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(opening) - data);
      }
      const char byte = data[at];
      // No proper prefix of the row start ends in its first byte, so a
      // mismatch restarts the match at that byte.
      if (byte == rowStartText[record_.matched]) {
        if (++record_.matched == rowStartText.size()) {
          ++record_.rowStarts;
          record_.matched = 0;
        }
      } else {
        record_.matched = byte == rowStartText[0] ? 1 : 0;
      }
    }
    std::string& tail = record_.tail;
    tail.append(bytes.substr(bytes.size() - std::min(bytes.size(), tailSize)));
    if (tail.size() > tailSize) tail.erase(0, tail.size() - tailSize);
  }
  void commit() override { record_.committed = true; }

 private:
  PageRecord& record_;
};

// The model: the lines of the listing and the page text they give, worked
// out byte by byte from the listing rules.
class Model {
 public:
  explicit Model(const VirtualListing& listing)
      : body_(listing.body.data()), bodySize_(listing.body.size()), total_(listing.size()) {}

  // The next line into `line`; false when no byte is left. A line longer
  // than the limit is cut at limit + 1 bytes, which marks it too long.
  HARNESS_LOOP bool nextLine(std::string& line) {
    std::size_t length = 0;
    line.clear();
    if (ended_ || position_ >= total_ || byteAt(position_) == 26) {
      ended_ = true;
      return false;
    }
    while (position_ < total_) {
      char byte = byteAt(position_);
      if (byte == 26) {
        ended_ = true;
        break;
      }
      ++position_;
      if (byte == '\0') continue;
      if (byte == '\n') break;
      if (byte == '\r') {
        if (position_ < total_ && byteAt(position_) == '\n') ++position_;
        break;
      }
      if (length <= longestLine) gathered_[length++] = byte;
    }
    line.assign(gathered_.get(), length);
    return true;
  }

  // The page text of one line: a row when its name columns hold anything
  // but spaces, the description alone otherwise.
  void convert(std::string line) {
    for (char& byte : line) {
      if (byte == '<') byte = '(';
      if (byte == '>') byte = ')';
    }
    auto columns = [&line](std::size_t first, std::size_t width) {
      return first > line.size() ? std::string() : line.substr(first - 1, width);
    };
    std::string name = columns(1, 12);
    for (char& byte : name) {
      if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    std::size_t first = name.find_first_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(' ') - first + 1);
    std::string description = columns(33, std::string::npos);
    if (name.empty()) {
      expected_.add(description);
      return;
    }
    ++rows_;
    std::string address(linkPrefix);
    for (char byte : name) {
      if (byte == '"') {
        address += "%22";
      } else {
        address += byte;
      }
    }
    expected_.add(rowStartText);
    expected_.add("<a href=\"");
    expected_.add(address);
    expected_.add("\">");
    expected_.add(name);
    expected_.add("</TD><TD ALIGN=RIGHT VALIGN=TOP>");
    expected_.add(columns(14, 8));
    expected_.add("</TD><TD ALIGN=MIDDLE VALIGN=TOP>");
    expected_.add(columns(24, 8));
    expected_.add("</TD><TD>");
    expected_.add(description);
  }

  // Runs the whole conversion; gives the error number expected, 0 for none.
  int run(float headerLinesToSkip) {
    std::string line;
    for (float counter = 1; counter <= headerLinesToSkip; counter += 1) {
      if (!nextLine(line)) return dirlume::inputPastEnd;
      if (line.size() > longestLine) return dirlume::illegalFunctionCall;
    }
    while (nextLine(line)) {
      if (line.size() > longestLine) return dirlume::illegalFunctionCall;
      convert(line);
    }
    return 0;
  }

  const StreamHash& expected() const { return expected_; }
  long long rows() const { return rows_; }

 private:
  // The byte at `index` of the repeated body, stepping through the body
  // without a division for each byte.
  HARNESS_LOOP char byteAt(std::size_t index) {
    while (index >= bodyStart_ + bodySize_) bodyStart_ += bodySize_;
    return body_[index - bodyStart_];
  }

  const char* body_;
  std::size_t bodySize_;
  std::size_t total_;
  std::size_t bodyStart_ = 0;  // where the body's copy holding position_ starts
  std::unique_ptr<char[]> gathered_ = std::make_unique<char[]>(longestLine + 1);
  std::size_t position_ = 0;
  bool ended_ = false;
  StreamHash expected_;
  long long rows_ = 0;
};

float headerCountOf(std::uint8_t selector) {
  constexpr float specials[32] = {
      0.5f,        0.999f,      1.0001f,     2.5f,        -0.5f,       -1e30f,      20.0f,       50.0f,
      100.0f,      255.0f,      1000.0f,     32767.0f,    65536.0f,    16777215.0f, 16777216.0f, 16777218.0f,
      1e20f,       3.4e38f,     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
      std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(), -0.0f, 1e-30f,
      1.5f,        3.25f,       7.75f,       9.0f,        10.5f,       30.0f,       40.0f,       64.0f,
  };
  if (selector < 0xE0) return static_cast<float>(selector % 32) / 2.0f - 2.0f;
  return specials[selector - 0xE0];
}

std::string printable(std::string_view text) {
  std::string shown;
  for (char byte : text) {
    auto code = static_cast<unsigned char>(byte);
    if (code >= 32 && code < 127) {
      shown += byte;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  dirlume::PageSettings answers;
  answers.fileLinkPrefix = std::string(linkPrefix);
  answers.headerLinesToSkip = headerCountOf(data[0]);
  const std::size_t chunk = data[1] == 0 ? std::numeric_limits<std::size_t>::max() : data[1];
  VirtualListing listing{std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3),
                         data[2] >= 0xE0 ? static_cast<std::size_t>(data[2] - 0xDF) * 3 : 1};
  // Past one read buffer and the longest line, but no further.
  constexpr std::size_t largestListing = 80 * 1024;
  if (listing.body.empty()) {
    listing.repeats = 0;
  } else if (listing.repeats > 1) {
    listing.repeats = std::max<std::size_t>(2, std::min(listing.repeats, largestListing / listing.body.size()));
  }

  Model model(listing);
  const int expectedError = model.run(answers.headerLinesToSkip);

  PageRecord sink;
  dirlume::OutputWriter page(std::make_unique<CountingSink>(sink));
  dirlume::ListingReader reader(std::make_unique<ListingSource>(listing, chunk));
  int error = 0;
  try {
    dirlume::convertListing(answers, reader, page);
  } catch (const dirlume::RunError& raised) {
    error = raised.number();
    require(error == dirlume::inputPastEnd || error == dirlume::illegalFunctionCall, "only errors 62 and 5",
            dirlume::inputPastEnd, error);
  }
  require(error == expectedError, "the error the model expects", expectedError, error);
  if (error == 0) {
    require(reader.atEnd(), "at the end after the conversion");
    require(reader.atEnd(), "at the end stays true");
    bool raised62 = false;
    try {
      std::string line;
      reader.readLine(line);
    } catch (const dirlume::RunError& raised) {
      raised62 = raised.number() == dirlume::inputPastEnd;
    }
    require(raised62, "a line read after the end raises 62");
  }
  // Whatever went before a failure is still written out.
  page.close();
  require(sink.committed, "the page is committed on closing");

  if (sink.rowStarts != model.rows() || sink.hash.length != model.expected().length ||
      sink.hash.result() != model.expected().result()) {
    std::fprintf(stderr, "page ends with [%s]\n", printable(sink.tail).c_str());
  }
  require(sink.rowStarts == model.rows(), "one row start per named line", model.rows(), sink.rowStarts);
  require(sink.hash.length == model.expected().length, "page length", static_cast<long long>(model.expected().length),
          static_cast<long long>(sink.hash.length));
  require(sink.hash.result() == model.expected().result(), "page bytes (hash)");
  return 0;
}
