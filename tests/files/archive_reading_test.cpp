// What is inside an archive, with archives the test makes: members listed
// as text whatever their names, the description read and cut, archives
// within archives left shut, and every limit against archives made to
// exhaust the reader.
#include "files/archive_reading.h"

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

// Packs members into archives in memory with libarchive and checks what readArchiveBytes reports
// about the bytes: names, sizes, description, counts and the reason for stopping. makeArchive
// turns a list of these members into the bytes of one archive, and namesOf reduces a result to its
// names for comparing. The LHA test goes by the disk instead, packing two scratch files with an
// outside program and skipping itself when that is not there. The limit tests pass a copy of
// archiveLimits with one field changed, so that one limit at a time is tightened. The tests share
// no state.
struct Member {
  std::string name;
  std::string bytes;
};

// An archive of `format` (ARCHIVE_FORMAT_*) packed with `filter`
// (ARCHIVE_FILTER_*), in memory. `size` gives each member that many bytes
// of zeros instead of its bytes when not 0.
std::string makeArchive(int format, int filter, const std::vector<Member>& members, std::int64_t zeros = 0) {
  std::string out;
  archive* writer = archive_write_new();
  archive_write_set_format(writer, format);
  if (filter != ARCHIVE_FILTER_NONE) archive_write_add_filter(writer, filter);
  // Asks for no padding after the last block, so the string ends where the archive does and a cut
  // near its end removes real archive bytes.
  archive_write_set_bytes_in_last_block(writer, 1);
  // The lambda captures nothing, since libarchive takes a plain function pointer; it reaches the
  // string through the client data pointer. Returning the full length tells libarchive that the
  // bytes were all taken.
  archive_write_open(
      writer, &out, nullptr,
      [](archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
        static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  const std::string block(1 << 20, '\0');
  for (const Member& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    // A fixed time, so that a test can expect the same number back.
    archive_entry_set_mtime(entry, 820'000'000, 0);
    // The size goes into the header, before the data, so it must already be the size of the zeros
    // when those are asked for.
    archive_entry_set_size(entry, zeros > 0 ? zeros : static_cast<la_int64_t>(member.bytes.size()));
    archive_write_header(writer, entry);
    if (zeros > 0) {
      // Writes the zeros a block of 1 MiB at a time, the last one shortened to what is left: 8 MiB
      // takes eight rounds.
      for (std::int64_t left = zeros; left > 0; left -= static_cast<std::int64_t>(block.size())) {
        archive_write_data(writer, block.data(), static_cast<size_t>(std::min<std::int64_t>(left, block.size())));
      }
    } else {
      archive_write_data(writer, member.bytes.data(), member.bytes.size());
    }
    archive_entry_free(entry);
  }
  // Closing writes what is still held back, such as the end of the compressed stream or the
  // directory of a zip, so the string is complete only after it.
  archive_write_close(writer);
  archive_write_free(writer);
  return out;
}

std::vector<std::string> namesOf(const ArchiveContents& contents) {
  std::vector<std::string> names;
  for (const ArchiveMember& member : contents.members) names.push_back(member.name);
  return names;
}

TEST(ArchiveReading, MembersAreListedAsTextAndTheDescriptionIsReadNothingElse) {
  // An archive with one member of its own: were it opened, the count below would be 6 and not 5.
  const std::string inner = makeArchive(ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, {{"INNER.TXT", "inside"}});
  // A path that climbs out of its directory and a piece of HTML must come back unchanged, as names
  // are only text here. The description has a lower-case name, while the LHA test has it in
  // capitals.
  const std::vector<Member> members = {{"README.TXT", "read me"},
                                       {"../../etc/passwd", "x"},
                                       {"<script>alert(1)</script>", "y"},
                                       {"file_id.diz", "\xDB\xDB @X1FDoom@X07 v1.9\r\n"},
                                       {"NESTED.ZIP", inner}};
  struct Case {
    const char* what;
    int format;
    int filter;
  };
  for (const Case& c : {Case{"zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE},
                        Case{"tar.gz", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_GZIP},
                        Case{"7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE}}) {
    SCOPED_TRACE(c.what);
    const ArchiveContents contents = readArchiveBytes(makeArchive(c.format, c.filter, members));
    ASSERT_TRUE(contents.read);
    EXPECT_EQ(namesOf(contents), (std::vector<std::string>{"README.TXT", "../../etc/passwd",
                                                           "<script>alert(1)</script>", "file_id.diz", "NESTED.ZIP"}));
    // "read me" is 7 bytes long.
    EXPECT_EQ(contents.members[0].size, 7);
    EXPECT_EQ(contents.members[0].modifiedSeconds, 820'000'000);
    // Compared byte for byte: the code page 437 blocks, the @X colour codes and the line end are
    // all kept.
    EXPECT_EQ(contents.description, "\xDB\xDB @X1FDoom@X07 v1.9\r\n");
    EXPECT_EQ(contents.memberCount, 5) << "the archive inside is not opened";
    EXPECT_EQ(contents.stop, ArchiveStop::none);
  }
}

// LHA, the archiver of many a board, which libarchive reads but cannot
// write: an archive made by jlha (Debian's jlha-utils) as an uploader's
// LHA makes one, its members and its FILE_ID.DIZ read back.
TEST(ArchiveReading, AnLhaArchiveMadeByAnArchiverIsReadWithItsDescription) {
  ScratchDirectory scratch;
  writeFile(scratch / "FILE_ID.DIZ", "\xDB @X0EQWK reader@X07 v2\r\n");
  writeFile(scratch / "README.TXT", "read me");
  ChildProcess jlha({"jlha", "a", "PACK.LZH", "FILE_ID.DIZ", "README.TXT"},
                    {.input = "/dev/null", .output = {}, .directory = scratch.path()});
  const std::optional<int> status = jlha.wait();
  // Only 127 skips the test. A missing status or another non-zero one goes on to the assertion and
  // fails there.
  if (status == 127) GTEST_SKIP() << "jlha is not installed (Debian: jlha-utils)";
  ASSERT_EQ(status, 0) << jlha.errors();
  const ArchiveContents contents = readArchiveBytes(readFile(scratch / "PACK.LZH"));
  ASSERT_TRUE(contents.read);
  EXPECT_NE(contents.format.find("lha"), std::string::npos) << contents.format;
  EXPECT_EQ(namesOf(contents), (std::vector<std::string>{"FILE_ID.DIZ", "README.TXT"}));
  EXPECT_EQ(contents.members[1].size, 7);
  EXPECT_EQ(contents.description, "\xDB @X0EQWK reader@X07 v2\r\n");
}

TEST(ArchiveReading, WhatIsNoArchiveOfAKnownFormatHasNoContents) {
  const std::string zip = makeArchive(ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE, {{"A.TXT", std::string(5000, 'a')}});
  // Lengths are given where a zero byte would otherwise end the string early. The literal before
  // "ARC" is split because the A would be read as another hex digit of \x08.
  for (const std::string& bytes : {std::string(), std::string("just some text\r\nof a readme\r\n"),
                                   std::string("\x60\xEA\x29\x00\x1E\x07\x01\x00", 8),  // an ARJ header's start
                                   std::string("\x1A\x08" "ARC", 5), std::string(1000, '\0')}) {
    const ArchiveContents contents = readArchiveBytes(bytes);
    EXPECT_FALSE(contents.read);
    EXPECT_TRUE(contents.members.empty());
  }
  // Cut short: read as far as it goes, never a failure.
  for (std::size_t cut : {std::size_t{30}, zip.size() / 2, zip.size() - 10}) {
    SCOPED_TRACE(cut);
    const ArchiveContents contents = readArchiveBytes(zip.substr(0, cut));
    // The whole archive has one member, so a cut one may give that or none; which of the two is
    // left open.
    EXPECT_LE(contents.members.size(), 1U);
  }
}

TEST(ArchiveReading, EveryLimitStopsTheReadingAndSaysWhich) {
  std::vector<Member> many;
  for (int at = 0; at < 100'000; ++at) many.push_back({std::string("F").append(std::to_string(at)), ""});
  const ArchiveContents crowded = readArchiveBytes(makeArchive(ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP, many));
  EXPECT_EQ(crowded.members.size(), archiveLimits.members);
  // The list stops at its limit but the counting goes on to the last member.
  EXPECT_EQ(crowded.memberCount, 100'000);
  EXPECT_EQ(crowded.stop, ArchiveStop::tooManyMembers);

  const std::string longDiz(300 * 1024, 'd');
  const ArchiveContents cut = readArchiveBytes(makeArchive(ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE,
                                                           {{"FILE_ID.DIZ", longDiz}, {"B", "b"}}));
  EXPECT_EQ(cut.description, longDiz.substr(0, archiveLimits.dizBytes));
  // Cutting the description does not end the reading: B, which comes after it, is still counted.
  EXPECT_EQ(cut.memberCount, 2);

  // Zeros unpack far beyond what they pack to: a bomb, at smaller limits.
  const std::string bomb = makeArchive(ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_GZIP,
                                       {{"ZEROS1", ""}, {"ZEROS2", ""}, {"ZEROS3", ""}}, 8 << 20);
  ArchiveLimits ratio = archiveLimits;
  ratio.ratio = 100;
  EXPECT_EQ(readArchiveBytes(bomb, ratio).stop, ArchiveStop::ratio);
  ArchiveLimits data = archiveLimits;
  // Each member unpacks to 8 MiB, so the first already passes 4 MiB. This limit must be met before
  // the usual ratio, which the same bytes break in the last check.
  data.memberBytes = 4 << 20;
  EXPECT_EQ(readArchiveBytes(bomb, data).stop, ArchiveStop::tooMuchData);
  ArchiveLimits time = archiveLimits;
  // A time below zero is used up before the reading starts, so the result does not hang on the
  // speed of the machine.
  time.time = std::chrono::milliseconds(-1);
  EXPECT_EQ(readArchiveBytes(bomb, time).stop, ArchiveStop::time);
  EXPECT_EQ(readArchiveBytes(bomb).stop, ArchiveStop::ratio) << "gzip packs zeros more than 1,000 times";
}

}  // namespace
}  // namespace dirlume
