// An area's files folder on the real disk: the regular files directly in it
// with their sizes and times, a link followed only to a regular file of the
// same folder, and every other entry skipped or left out.
#include "files/posix_area_folder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

// The order of the contents is kept, so a comparison with these names checks the order of the
// listing as well as what is in it.
std::vector<std::string> namesOf(const FolderContents& contents) {
  std::vector<std::string> names;
  for (const FolderFile& file : contents.files) names.push_back(file.name);
  return names;
}

// One listing is taken of a folder that holds all these entries at once. The hidden .htaccess, the
// folder sub and the link to that folder turn up in neither list; the links that do not end at a
// file of the folder, and the pipe, come back in skipped with a reason.
TEST(PosixAreaFolders, OnlyRegularFilesOfTheFolderAreDownloadsAndEveryOtherEntryIsSkippedOrLeftOut) {
  ScratchDirectory scratch;
  const fs::path folder = scratch / "files";
  fs::create_directories(folder / "sub");
  writeFile(folder / "DOOM.ZIP", "12345");
  writeFile(folder / ".htaccess", "deny");
  writeFile(folder / "sub" / "DEEP.ZIP", "deep");
  writeFile(scratch / "secret", "not a download");
  fs::create_symlink("DOOM.ZIP", folder / "doom-alias.zip");
  fs::create_symlink(scratch / "secret", folder / "SHADOW");
  fs::create_symlink("/etc/shadow", folder / "PASSWD");
  // The target lies in a subfolder, not directly in the folder, so this link counts as leading
  // outside although it never leaves the tree.
  fs::create_symlink("sub/DEEP.ZIP", folder / "DEEP.ZIP");
  // The text of the link passes through files again but ends at the secret beside it: where a link
  // leads decides, not how its path reads.
  fs::create_symlink("../files/../secret", folder / "UP.ZIP");
  fs::create_symlink("nowhere", folder / "DANGLING");
  fs::create_symlink("sub", folder / "SUBLINK");
  // Opening a FIFO for reading blocks until a writer comes, and none does here: a listing that
  // opened it the plain way would hang.
  ASSERT_EQ(::mkfifo((folder / "PIPE").c_str(), 0600), 0);
  struct stat self {};
  // Taken after the last entry is made, since each new entry changes the folder's own time, which
  // is compared below.
  ASSERT_EQ(::stat(folder.c_str(), &self), 0);

  const FolderContents contents = PosixAreaFolders().contents(folder.string());
  EXPECT_EQ(namesOf(contents), (std::vector<std::string>{"DOOM.ZIP", "doom-alias.zip"}));
  EXPECT_EQ(contents.files[0].size, 5);
  struct stat doom {};
  ASSERT_EQ(::stat((folder / "DOOM.ZIP").c_str(), &doom), 0);
  // Seconds and nanoseconds are folded into one 64-bit count: 2 s and 5 ns would be 2000000005.
  EXPECT_EQ(contents.files[0].modifiedNanoseconds, doom.st_mtim.tv_sec * 1'000'000'000LL + doom.st_mtim.tv_nsec);
  EXPECT_EQ(contents.files[1].size, 5) << "a link inside the folder is its file";
  EXPECT_EQ(contents.folderModifiedNanoseconds, self.st_mtim.tv_sec * 1'000'000'000LL + self.st_mtim.tv_nsec);
  // The entries come sorted by name, and a link that leads nowhere has the same reason as one that
  // leads out.
  EXPECT_EQ(contents.skipped, (std::vector<SkippedEntry>{{"DANGLING", FolderSkip::linkOutside},
                                                         {"DEEP.ZIP", FolderSkip::linkOutside},
                                                         {"PASSWD", FolderSkip::linkOutside},
                                                         {"PIPE", FolderSkip::fifo},
                                                         {"SHADOW", FolderSkip::linkOutside},
                                                         {"UP.ZIP", FolderSkip::linkOutside}}));
}

TEST(PosixAreaFolders, DeviceIsSkippedAndAFolderThatIsNotThereIsRaisedAboutIt) {
  ScratchDirectory scratch;
  // Making a device node takes root; for any other user the test goes straight to the missing
  // folder.
  if (::geteuid() == 0) {
    ASSERT_EQ(::mknod((scratch / "NULL").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    const FolderContents contents = PosixAreaFolders().contents(scratch.path().string());
    EXPECT_EQ(contents.skipped, (std::vector<SkippedEntry>{{"NULL", FolderSkip::device}}));
  }
  const std::string missing = (scratch / "missing").string();
  try {
    PosixAreaFolders().contents(missing);
    FAIL() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.subject(), missing);
    EXPECT_NE(error.number(), 0);
  }
}

// A checksum is asked for with an entry of an earlier listing, so the file under that name must
// still be the one that was listed.
TEST(PosixAreaFolders, ChecksumIsOfTheFileFoundAloneAndNeverOfOneOutsideTheFolder) {
  ScratchDirectory scratch;
  const fs::path folder = scratch / "files";
  fs::create_directories(folder);
  writeFile(folder / "ABC.TXT", "abc");
  writeFile(folder / "LATER.TXT", "first");
  writeFile(scratch / "outside", "secret");
  fs::create_symlink("ABC.TXT", folder / "alias.txt");
  PosixAreaFolders folders;
  const FolderContents contents = folders.contents(folder.string());
  // The indexes below rest on this order, capital letters before small ones, and the assertion
  // stops the test before a shorter list is indexed past its end.
  ASSERT_EQ(namesOf(contents), (std::vector<std::string>{"ABC.TXT", "LATER.TXT", "alias.txt"}));
  // The SHA-256 of "abc".
  const std::string abc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(folders.sha256(folder.string(), contents.files[0]), abc);
  EXPECT_EQ(folders.sha256(folder.string(), contents.files[2]), abc);

  // Replaced since it was found: another file, not read.
  fs::remove(folder / "LATER.TXT");
  // "other" is five bytes long like "first", so the size alone cannot tell the new file from the
  // old.
  writeFile(folder / "LATER.TXT", "other");
  EXPECT_EQ(folders.sha256(folder.string(), contents.files[1]), std::nullopt);

  // A link out of the folder put where a download was, or asked for with
  // the identity of the file it leads to: neither is read.
  struct stat outside {};
  ASSERT_EQ(::stat((scratch / "outside").c_str(), &outside), 0);
  fs::remove(folder / "ABC.TXT");
  fs::create_symlink(scratch / "outside", folder / "ABC.TXT");
  // "secret" has six bytes, so size, time, device and inode all match the file outside: only
  // refusing the link itself can leave this without a checksum.
  const FolderFile forged{"ABC.TXT", 6, outside.st_mtim.tv_sec * 1'000'000'000LL + outside.st_mtim.tv_nsec,
                          static_cast<std::uint64_t>(outside.st_dev),
                          static_cast<std::uint64_t>(outside.st_ino)};
  EXPECT_EQ(folders.sha256(folder.string(), forged), std::nullopt);
  EXPECT_EQ(folders.sha256(folder.string(), contents.files[0]), std::nullopt);
}

TEST(PosixAreaFolders, ChecksumOfAnEmptyFileAndOfOneLongerThanAReadIsSha256sums) {
  ScratchDirectory scratch;
  const fs::path folder = scratch / "files";
  fs::create_directories(folder);
  writeFile(folder / "EMPTY", "");
  // Longer than the 1 MiB the checksum reads at a time: three reads, the
  // last one short.
  writeFile(folder / "LONG", std::string(3'000'000, 'a'));
  PosixAreaFolders folders;
  const FolderContents contents = folders.contents(folder.string());
  ASSERT_EQ(namesOf(contents), (std::vector<std::string>{"EMPTY", "LONG"}));
  // An empty file has the checksum of no bytes at all, which is not the std::nullopt of a file
  // that was not read.
  EXPECT_EQ(folders.sha256(folder.string(), contents.files[0]),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // 3,000,000 bytes are two pieces of 1,048,576 and one of 902,848; a piece lost, repeated or
  // padded would change the sum.
  EXPECT_EQ(folders.sha256(folder.string(), contents.files[1]),
            "2a152c894398719c0570f83fac34ac03a0f6e8e474b995c2403aa5434f7b9dd4");
}

}  // namespace
}  // namespace dirlume
