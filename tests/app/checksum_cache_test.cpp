// The cache of checksums and archive contents: written and read back the
// same, whatever bytes an archive's names and description hold, and a line
// damaged anywhere forgets that one file only.
#include "app/checksum_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace dirlume {
namespace {

// Passes a small cache through checksumText and parseChecksums, whole and then with one spot of
// the text damaged, and compares complete caches, so that a lost or altered field shows.
const std::string sumA(64, 'a');
const std::string sumB(64, 'b');

ChecksumCache sampleCache() {
  ArchiveContents zip;
  zip.read = true;
  zip.format = "ZIP 2.0 (deflation)";
  zip.memberCount = 3;
  zip.members = {{"DOOM.EXE", 1200, 749'000'000, false},
                 {std::string("a\nb \\ \x81\0c", 9), std::nullopt, std::nullopt, false},
                 {"DATA/", std::nullopt, -5, true}};
  zip.description = "line\r\n\x1A\xFF";
  zip.stop = ArchiveStop::tooManyMembers;
  // The second file has a checksum but no archive contents.
  return {{{7, 12, 300, 1'700'000'000'000'000'000}, {sumA, zip}}, {{7, 13, 0, 0}, {sumB, std::nullopt}}};
}

TEST(ChecksumCache, WhatIsWrittenIsReadBackTheSame) {
  const ChecksumCache cache = sampleCache();
  EXPECT_EQ(parseChecksums(checksumText(cache)), cache);
  EXPECT_EQ(parseChecksums(checksumText({})), ChecksumCache{});
}

TEST(ChecksumCache, DamagedLineForgetsItsFileAlone) {
  const std::string text = checksumText(sampleCache());
  const ChecksumCache onlyB = {{{7, 13, 0, 0}, {sumB, std::nullopt}}};
  struct Case {
    const char* what;
    std::string from;
    std::string to;
  };
  // Names and description are written as hex digits, so a "g" or an odd digit is an error. The
  // last case leaves well-formed lines, but one member too few.
  const Case cases[] = {
      {"a member's size", "m 1200 ", "m 12x0 "},
      {"a member's name", " f 444f", " f 4g4f"},
      {"a member's kind", " f 444f", " x 444f"},
      {"the archive's stop", " 3 1\n", " 3 99\n"},
      {"the description", "d 6c", "d 6"},
      {"a member lost", "m 1200 749000000 f 444f4f4d2e455845\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = text;
    const std::size_t at = damaged.find(c.from);
    // Shows that the damage really hits something in the text.
    ASSERT_NE(at, std::string::npos);
    damaged.replace(at, c.from.size(), c.to);
    EXPECT_EQ(parseChecksums(damaged), onlyB);
  }
  // Swaps the first line alone; the intact entries below it must be forgotten as well.
  EXPECT_EQ(parseChecksums("dirlume checksums 1\n" + text.substr(text.find('\n') + 1)), ChecksumCache{})
      << "another version";
}

}  // namespace
}  // namespace dirlume
