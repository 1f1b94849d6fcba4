// The board's files on the real disk: file times to the nanosecond, folders
// made, the state file read whole, and the build lock between two builds.
#include "files/posix_board_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "errors/run_error.h"
#include "support/scratch_files.h"
#include "support/wait_until.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The descriptors the process has open.
std::size_t openDescriptors() {
  // The iterator's own descriptor is counted too. It is there in every call, so two counts can
  // still be compared.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Each test gets its own scratch directory and file layer. Members are destroyed in reverse order,
// so the file layer goes before the directory it worked in.
class PosixBoardFilesTest : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return (scratch / name).string(); }

  ScratchDirectory scratch;
  PosixBoardFiles files;
};

TEST_F(PosixBoardFilesTest, FileTimeIsTheSizeAndTimeToTheNanosecondOfARegularFile) {
  writeFile(scratch / "utils.lst", "12345");
  // The first entry is the access time, left as it is by UTIME_OMIT; the second is the
  // modification time, 1234567890 s and 123456789 ns.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("utils.lst").c_str(), times, 0), 0);
  fs::create_symlink("utils.lst", scratch / "link.lst");
  fs::create_directory(scratch / "folder");

  const auto file = files.fileTime(path("utils.lst"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size, 5);
  // The seconds times 1,000,000,000 plus the nanoseconds. A double could not hold all nineteen
  // digits, so any rounding on the way shows here.
  EXPECT_EQ(file->modifiedNanoseconds, 1234567890123456789);
  const auto linked = files.fileTime(path("link.lst"));
  ASSERT_TRUE(linked.has_value()) << "a link is followed";
  EXPECT_EQ(linked->modifiedNanoseconds, file->modifiedNanoseconds);
  // Neither a folder nor a missing name is an error for fileTime: both give an empty result.
  EXPECT_FALSE(files.fileTime(path("folder")).has_value());
  EXPECT_FALSE(files.fileTime(path("missing.lst")).has_value());
}

TEST_F(PosixBoardFilesTest, MakeFolderMakesTheFoldersAboveAndRaisesWhereAFileStandsInTheWay) {
  files.makeFolder(path("www/areas/new"));
  EXPECT_TRUE(fs::is_directory(scratch / "www/areas/new"));
  files.makeFolder(path("www/areas"));  // already there

  writeFile(scratch / "plain", "");
  // The file stands once as the last part of the path and once as a folder above it. Both raise
  // the same number, and the subject is the whole path asked for, not the part in the way.
  for (const std::string& inTheWay : {path("plain"), path("plain/www")}) {
    SCOPED_TRACE(inTheWay);
    try {
      files.makeFolder(inTheWay);
      // ADD_FAILURE does not leave the test as FAIL would, so the second path is still tried.
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), pathNotFound);
      EXPECT_EQ(error.subject(), inTheWay);
    }
  }
}

// Every byte the source gives, in pieces of `piece` bytes, and how many reads that took.
std::pair<std::string, int> readWhole(ByteSource& source, std::size_t piece) {
  std::string bytes;
  std::string buffer(piece, '\0');
  int reads = 0;
  // Starting at 1 lets the first read happen, and a read of 0 bytes ends the loop but is counted
  // as well: 16 bytes in full pieces of 4 make five reads.
  for (std::size_t count = 1; count > 0; ++reads) {
    count = source.read(buffer.data(), buffer.size());
    // Only the bytes of this read are taken, since after a short read the rest of the buffer still
    // holds the piece before.
    bytes.append(buffer, 0, count);
  }
  return {bytes, reads};
}

TEST_F(PosixBoardFilesTest, OpenFileReadsEveryBytePieceByPieceWhateverTheSize) {
  // The length is given because the text holds a zero byte: without it the string would end after
  // the seven letters of "dirlume".
  const std::string bytes("dirlume\0state\r\n\xFF", 16);
  writeFile(scratch / "state", bytes);
  writeFile(scratch / "empty", "");
  fs::create_directory(scratch / "folder");
  {
    std::ofstream large(scratch / "large");
  }
  // One byte more than 40 MiB. Growing the file by its size alone spares the test from writing it;
  // the bytes read back as zeros.
  constexpr std::uintmax_t largeSize = 40 * 1024 * 1024 + 1;
  fs::resize_file(scratch / "large", largeSize);

  EXPECT_EQ(readWhole(*files.openFile(path("state")), 4).first, bytes);
  EXPECT_EQ(readWhole(*files.openFile(path("empty")), 4).first, "");
  const auto [large, reads] = readWhole(*files.openFile(path("large")), 1024 * 1024);
  EXPECT_EQ(large.size(), largeSize) << "no size is too large to be read";
  // With at most 1 MiB a read, 40 MiB and one byte take at least 41 reads, and the empty one at
  // the end makes 42.
  EXPECT_GT(reads, 40);
  // A missing file is a null source, while a folder under the name is raised as an error.
  EXPECT_EQ(files.openFile(path("missing")), nullptr);
  try {
    files.openFile(path("folder"));
    ADD_FAILURE() << "a folder opened";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), pathFileAccessError);
    EXPECT_EQ(error.subject(), path("folder"));
  }
}

// Both builds are threads of one process, so the lock must belong to the open file: a classic
// fcntl lock belongs to the process and would not keep the second thread out.
TEST_F(PosixBoardFilesTest, LockHeldByAnotherBuildIsWaitedForAndItsFileStays) {
  int firstWaits = 0;
  auto first = files.lockFolder(scratch.path(), {[&] { ++firstWaits; }});
  EXPECT_EQ(firstWaits, 0) << "a free lock is taken at once";

  std::atomic<int> secondWaits{0};
  std::atomic<bool> taken{false};
  std::thread second([&] {
    PosixBoardFiles own;
    auto lock = own.lockFolder(scratch.path(), {[&] { ++secondWaits; }});
    taken = true;
  });
  // The callback of the second build is the sign that it has met the lock; only from then on does
  // it mean anything that taken is still false.
  ASSERT_TRUE(waitUntil([&] { return secondWaits > 0; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(taken) << "taken while the first build holds it";
  // The lock goes with its object. It has to go before the join, or the second thread would wait
  // for it forever.
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
  // The callback is called once for the whole wait, not again at each try.
  EXPECT_EQ(secondWaits, 1);
  // The lock file stays after both locks are gone, and nothing else is left beside it.
  EXPECT_EQ(scratch.names(), std::vector<std::string>{".dirlume.lock"});
}

TEST_F(PosixBoardFilesTest, LockFileThatCannotBeOpenedRaisesItsNumberAboutIt) {
  fs::create_directories(scratch / "linked");
  fs::create_symlink("elsewhere", scratch / "linked/.dirlume.lock");
  fs::create_directories(scratch / "folder/.dirlume.lock");
  struct Case {
    const char* folder;
    int number;
  };
  // A missing folder, a link in place of the lock file and a folder in its place each have their
  // own number, but the subject is the lock file in all three.
  for (const Case& c : {Case{"missing", pathNotFound}, Case{"linked", badFileName},
                        Case{"folder", pathFileAccessError}}) {
    SCOPED_TRACE(c.folder);
    try {
      files.lockFolder(path(c.folder), {});
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_EQ(error.subject(), path(c.folder) + "/.dirlume.lock");
    }
  }
  // Creating a file through a dangling link would make its target, so a target that is there would
  // show that the link was followed.
  EXPECT_FALSE(fs::exists(scratch / "linked/elsewhere")) << "the link is not followed";
}

TEST_F(PosixBoardFilesTest, WaitThatFailsLeavesTheLockFileClosed) {
  // Held so that the next call has to wait and reaches its callback, which throws.
  auto held = files.lockFolder(scratch.path(), {});
  // Counted with the first lock already open, so that only a descriptor left by the failed wait
  // could make a difference.
  const std::size_t before = openDescriptors();
  EXPECT_THROW(files.lockFolder(scratch.path(), {[] { throw std::runtime_error("no waiting"); }}),
               std::runtime_error);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PosixBoardFilesTest, LockFileIsTheOwnersAloneAndAWaitWithALimitGivesUp) {
  // As a build before this one left it, for anyone to read.
  writeFile(scratch / ".dirlume.lock", "");
  // Set outright, so that the test does not depend on the umask; taking the lock must narrow it to
  // the owner.
  fs::permissions(scratch / ".dirlume.lock", fs::perms(0644));
  auto held = files.lockFolder(scratch.path(), {});
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(fs::status(scratch / ".dirlume.lock").permissions(), fs::perms(0600));

  // A reader's lock is no build lock: a descriptor open for reading only
  // cannot take one that keeps a build out.
  const int reader = ::open(path(".dirlume.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // The zeroed start and length cover the whole file, and an open file description lock needs its
  // process id to be 0.
  struct flock writeLock {};
  writeLock.l_type = F_WRLCK;
  writeLock.l_whence = SEEK_SET;
  EXPECT_NE(::fcntl(reader, F_OFD_SETLK, &writeLock), 0);
  ::close(reader);

  PosixBoardFiles other;
  int waits = 0;
  const auto started = std::chrono::steady_clock::now();
  // When the limit runs out the result is null and nothing is raised, and the callback has still
  // been called once.
  EXPECT_EQ(other.lockFolder(scratch.path(), {[&] { ++waits; }, 200ms}), nullptr);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 5s);
  EXPECT_EQ(waits, 1);
  held.reset();
  // A limit of 0 ms rules out waiting, not taking: a free lock is still given, without a call of
  // the callback.
  EXPECT_NE(other.lockFolder(scratch.path(), {[&] { ++waits; }, 0ms}), nullptr) << "a free lock is taken at once";
  EXPECT_EQ(waits, 1);
}

TEST_F(PosixBoardFilesTest, LeftoversAreOnlyTheWritersOwnOldRegularHiddenFiles) {
  using namespace std::chrono_literals;
  writeFile(scratch / "elsewhere.txt", "kept");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool removed;
  };
  const auto file = [](const fs::path& at) { writeFile(at, "a page copy"); };
  // A leftover is a dot, the page's name, a dot and exactly six letters or digits: Ab12C is one
  // short, Ab12Cde one long, and Ab-2Cd has a hyphen. The name alone is not enough, as the link,
  // the folder and the file from the future show.
  const Case cases[] = {
      {".utils.html.Ab12Cd", file, true},
      {".index.html.zZ09aa", file, true},
      {".utils.html.Lnk123", [&](const fs::path& at) { fs::create_symlink(scratch / "elsewhere.txt", at); }, false},
      {".utils.html.Dir123", [](const fs::path& at) { fs::create_directory(at); }, false},
      {".utils.html.Fut123", [&](const fs::path& at) {
         file(at);
         // An hour ahead is later than the start of the build below, so this file could belong to
         // a build still at work and is left.
         fs::last_write_time(at, fs::file_time_type::clock::now() + 1h);
       }, false},
      {".utils.html.Ab12C", file, false},
      {".utils.html.Ab12Cde", file, false},
      {".utils.html.Ab-2Cd", file, false},
      {".other.html.Ab12Cd", file, false},
      {"utils.html.Ab12Cd", file, false},
      {".utils.htmlxAb12Cd", file, false},
  };
  for (const Case& c : cases) c.make(scratch / c.name);
  // Made after the files: the build is newer than all of them.
  PosixBoardFiles build;
  // Leftovers of just these two pages are looked for, which is why the one of other.html stays.
  build.removeLeftovers(scratch.path(), {"utils.html", "index.html"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The status of the entry itself is asked for, so that a link is judged by its own presence
    // and not by its target's.
    EXPECT_EQ(fs::exists(fs::symlink_status(scratch / c.name)), !c.removed);
  }
  EXPECT_EQ(readFile(scratch / "elsewhere.txt"), "kept");
}

TEST_F(PosixBoardFilesTest, FilesRemovedByNameAreOnlyRegularFilesAndNoLinkIsFollowed) {
  const fs::path folder = scratch / "search";
  fs::create_directory(folder);
  fs::create_directory(scratch / "elsewhere");
  writeFile(scratch / "elsewhere" / "w-1.js", "kept");
  writeFile(folder / "w-1.js", "stale");
  writeFile(folder / "w-2.js", "wanted");
  fs::create_symlink(scratch / "elsewhere" / "w-1.js", folder / "w-3.js");
  fs::create_directory(folder / "w-4.js");
  // A folder that is a link is not entered.
  fs::create_directory_symlink(scratch / "elsewhere", scratch / "linked");
  // It picks every name but w-2.js, so w-3.js and w-4.js stay for what they are and not for their
  // names.
  const auto stale = [](std::string_view name) { return name != "w-2.js"; };
  files.removeFilesNamed(folder.string(), stale);
  // The file w-1.js behind this link fits the predicate and would be gone if the link were
  // entered.
  files.removeFilesNamed((scratch / "linked").string(), stale);
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "w-1.js")));
  EXPECT_EQ(readFile(folder / "w-2.js"), "wanted");
  EXPECT_TRUE(fs::is_symlink(folder / "w-3.js")) << "a link is no regular file";
  EXPECT_TRUE(fs::is_directory(folder / "w-4.js"));
  EXPECT_EQ(readFile(scratch / "elsewhere" / "w-1.js"), "kept");
  files.removeFilesNamed(path("missing"), stale);  // nothing to do, nothing raised
}

}  // namespace
}  // namespace dirlume
