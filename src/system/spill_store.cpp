/*
 * Bytes collect in memory_ until an append would pass the limit; moveToFile then writes them out
 * first, so an offset means the same byte in either place. Later appends go to the file, and
 * copyTo reads it by offset. If the file cannot be opened, fileRefused_ stops further tries and
 * memory_ grows past the limit.
 */
#include "system/spill_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "system/posix_io.h"

namespace dirlume {
namespace {

constexpr const char* fallbackFolder = "/var/tmp";

const char* spillFolder() {
  const char* named = std::getenv("TMPDIR");
  return named != nullptr && *named == '/' ? named : fallbackFolder;
}

}  // namespace

SpillStore::SpillStore(std::size_t memoryLimit) : memoryLimit_(memoryLimit) {}

SpillStore::~SpillStore() {
  if (file_ >= 0) ::close(file_);
}

void SpillStore::moveToFile() {
  const int file = ::open(spillFolder(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (file < 0) {
    fileRefused_ = true;
    return;
  }
  file_ = file;
  if (int failure = writeAll(file_, memory_)) throw RunError(fileErrorNumber(FileOperation::writeOutput, failure), spillFolder());
  std::string().swap(memory_);
}

void SpillStore::append(const char* data, std::size_t size) {
  // With a limit of 10 and 8 bytes held, 2 more stay in memory; 3 more move the store first.
  if (file_ < 0 && !fileRefused_ && memory_.size() + size > memoryLimit_) moveToFile();
  if (file_ >= 0) {
    if (int failure = writeAll(file_, {data, size})) throw RunError(fileErrorNumber(FileOperation::writeOutput, failure), spillFolder());
  } else {
    memory_.append(data, size);
  }
  size_ += size;
}

void SpillStore::copyTo(OutputWriter& out, std::size_t start, std::size_t end) const {
  if (file_ < 0) {
    out.writeText(std::string_view(memory_).substr(start, end - start));
    return;
  }
  // Read straight into the writer's buffer: no copy between.
  while (start < end) {
    const std::size_t wanted = std::min(OutputWriter::bufferSize, end - start);
    char* const room = out.room(wanted);
    // pread leaves the file position at the end, where append writes next; a short read just goes
    // round again.
    const ssize_t got = ::pread(file_, room, wanted, static_cast<off_t>(start));
    if (got < 0 && errno == EINTR) continue;
    // End of file before `end` sets no errno, so it counts as EIO.
    if (got <= 0) throw RunError(fileErrorNumber(FileOperation::readListing, got < 0 ? errno : EIO), spillFolder());
    out.wrote(room + got);
    start += static_cast<std::size_t>(got);
  }
}

}  // namespace dirlume
