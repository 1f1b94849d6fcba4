// ListingGenerator: a reproducible stream of realistic file-listing text in
// the bulletin-board directory layout, for the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dirlume::bench {

class ListingGenerator {
 public:
  // The number of lines appendHeader writes.
  static constexpr int headerLineCount = 4;

  // The same seed gives the same listing on every machine.
  explicit ListingGenerator(std::uint64_t seed = 0x9E3779B97F4A7C15u);

  // The banner above the file lines, ended by a blank line.
  void appendHeader(std::string& out);
  // One file line and, for about a third of the files, 1 to 3 continuation
  // lines. Every line ends in CR LF.
  void appendEntry(std::string& out);

 private:
  // xorshift64: 0 to 2^64 - 1, fixed by the seed.
  std::uint64_t next();
  // 0 to bound - 1.
  std::size_t below(std::size_t bound);
  // A description width from the shortest useful one to `widest`.
  std::size_t widthUpTo(std::size_t widest);

  void appendName(std::string& out);
  void appendSize(std::string& out);
  void appendDate(std::string& out);
  // Words up to `width` bytes, now and then one in angle brackets.
  void appendWords(std::string& out, std::size_t width);

  std::uint64_t state_;
};

}  // namespace dirlume::bench
