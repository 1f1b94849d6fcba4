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
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

class PosixBoardFilesTest : public ::testing::Test {
 protected:
  std::string path(std::string_view name) const { return (scratch / name).string(); }

  ScratchDirectory scratch;
  PosixBoardFiles files;
};

TEST_F(PosixBoardFilesTest, FileTimeIsTheSizeAndTimeToTheNanosecondOfARegularFile) {
  writeFile(scratch / "utils.lst", "12345");
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path("utils.lst").c_str(), times, 0), 0);
  fs::create_symlink("utils.lst", scratch / "link.lst");
  fs::create_directory(scratch / "folder");

  const auto file = files.fileTime(path("utils.lst"));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->size, 5);
  EXPECT_EQ(file->modifiedNanoseconds, 1234567890123456789);
  const auto linked = files.fileTime(path("link.lst"));
  ASSERT_TRUE(linked.has_value()) << "a link is followed";
  EXPECT_EQ(linked->modifiedNanoseconds, file->modifiedNanoseconds);
  EXPECT_FALSE(files.fileTime(path("folder")).has_value());
  EXPECT_FALSE(files.fileTime(path("missing.lst")).has_value());
}

TEST_F(PosixBoardFilesTest, MakeFolderMakesTheFoldersAboveAndRaisesWhereAFileStandsInTheWay) {
  files.makeFolder(path("www/areas/new"));
  EXPECT_TRUE(fs::is_directory(scratch / "www/areas/new"));
  files.makeFolder(path("www/areas"));  // already there

  writeFile(scratch / "plain", "");
  for (const std::string& inTheWay : {path("plain"), path("plain/www")}) {
    SCOPED_TRACE(inTheWay);
    try {
      files.makeFolder(inTheWay);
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
  for (std::size_t count = 1; count > 0; ++reads) {
    count = source.read(buffer.data(), buffer.size());
    bytes.append(buffer, 0, count);
  }
  return {bytes, reads};
}

TEST_F(PosixBoardFilesTest, OpenFileReadsEveryBytePieceByPieceWhateverTheSize) {
  const std::string bytes("dirlume\0state\r\n\xFF", 16);
  writeFile(scratch / "state", bytes);
  writeFile(scratch / "empty", "");
  fs::create_directory(scratch / "folder");
  {
    std::ofstream large(scratch / "large");
  }
  constexpr std::uintmax_t largeSize = 40 * 1024 * 1024 + 1;
  fs::resize_file(scratch / "large", largeSize);

  EXPECT_EQ(readWhole(*files.openFile(path("state")), 4).first, bytes);
  EXPECT_EQ(readWhole(*files.openFile(path("empty")), 4).first, "");
  const auto [large, reads] = readWhole(*files.openFile(path("large")), 1024 * 1024);
  EXPECT_EQ(large.size(), largeSize) << "no size is too large to be read";
  EXPECT_GT(reads, 40);
  EXPECT_EQ(files.openFile(path("missing")), nullptr);
  try {
    files.openFile(path("folder"));
    ADD_FAILURE() << "a folder opened";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), pathFileAccessError);
    EXPECT_EQ(error.subject(), path("folder"));
  }
}

TEST_F(PosixBoardFilesTest, LockHeldByAnotherBuildIsWaitedForAndItsFileStays) {
  int firstWaits = 0;
  auto first = files.lockFolder(scratch.path(), [&] { ++firstWaits; });
  EXPECT_EQ(firstWaits, 0) << "a free lock is taken at once";

  std::atomic<int> secondWaits{0};
  std::atomic<bool> taken{false};
  std::thread second([&] {
    PosixBoardFiles own;
    auto lock = own.lockFolder(scratch.path(), [&] { ++secondWaits; });
    taken = true;
  });
  ASSERT_TRUE(waitUntil([&] { return secondWaits > 0; }));
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(taken) << "taken while the first build holds it";
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(secondWaits, 1);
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
  for (const Case& c : {Case{"missing", pathNotFound}, Case{"linked", badFileName},
                        Case{"folder", pathFileAccessError}}) {
    SCOPED_TRACE(c.folder);
    try {
      files.lockFolder(path(c.folder), [] {});
      ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_EQ(error.subject(), path(c.folder) + "/.dirlume.lock");
    }
  }
  EXPECT_FALSE(fs::exists(scratch / "linked/elsewhere")) << "the link is not followed";
}

TEST_F(PosixBoardFilesTest, WaitThatFailsLeavesTheLockFileClosed) {
  auto held = files.lockFolder(scratch.path(), [] {});
  const std::size_t before = openDescriptors();
  EXPECT_THROW(files.lockFolder(scratch.path(), [] { throw std::runtime_error("no waiting"); }),
               std::runtime_error);
  EXPECT_EQ(openDescriptors(), before);
}

}  // namespace
}  // namespace dirlume
