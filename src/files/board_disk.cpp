/*
 * Answers a board build's questions about the disk with direct POSIX and std::filesystem calls,
 * holding no state between them. Looking up a time or reading a small file reports trouble as an
 * empty optional, while making a folder raises a RunError that carries the path.
 */
#include "files/board_disk.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/posix_file_system.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// Larger than any state file of a real board.
constexpr std::uintmax_t smallFileLimit = 16 * 1024 * 1024;

}  // namespace

std::unique_ptr<FileSystem> PosixBoardDisk::pageFiles() { return std::make_unique<PosixFileSystem>(); }

std::optional<FileTime> PosixBoardDisk::fileTime(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts as one; a folder gives
  // nothing.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;
  return FileTime{static_cast<std::int64_t>(info.st_size),
                  static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanosecondsPerSecond + info.st_mtim.tv_nsec};
}

void PosixBoardDisk::makeFolder(const std::string& path) {
  std::error_code failure;
  std::filesystem::create_directories(path, failure);
  if (failure) throw RunError(fileErrorNumber(FileOperation::createOutput, failure.value()), path);
  if (!std::filesystem::is_directory(path, failure)) {
    throw RunError(fileErrorNumber(FileOperation::createOutput, ENOTDIR), path);
  }
}

std::optional<std::string> PosixBoardDisk::readSmallFile(const std::string& path) {
  std::error_code failure;
  const auto size = std::filesystem::file_size(path, failure);
  if (failure || size > smallFileLimit) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  // For an empty file this sets failbit on `text`, not on `file`, so the result is an empty string
  // rather than nothing.
  text << file.rdbuf();
  if (!file && !file.eof()) return std::nullopt;
  return text.str();
}

}  // namespace dirlume
