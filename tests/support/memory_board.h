// The files of a whole-board build in memory: files with their contents,
// modification times from a clock the test moves and inodes, folders, a
// build lock that another build can hold, other users' links, failures
// injected by name, and changes made while a listing is read. Outputs
// handed to a committer are placed by it, which a test can hold back at the
// moment before a rename. The threads of a parallel build may use it at
// once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "errors/run_error.h"
#include "files/board_files.h"
#include "support/memory_streams.h"

namespace dirlume {

class MemoryBoard : public BoardFiles {
 public:
  // How far the clock moves with each file written: every write is later
  // than the one before.
  static constexpr std::int64_t tick = 1'000'000;

  // The test's side. A file written or touched here is stamped with the
  // clock as one written by the program is.
  void write(const std::string& path, std::string bytes) {
    std::lock_guard guard(mutex_);
    store(path, std::move(bytes));
  }
  // Moves the file's time on, as an edit would that leaves the bytes.
  void touch(const std::string& path) {
    std::lock_guard guard(mutex_);
    files_.at(path).modified = nextTime();
  }
  // The file written again in place (`cat new > file`): the same inode,
  // new bytes and time. write() puts a new file in its place, as a rename
  // (`mv new file`) does.
  void rewriteInPlace(const std::string& path, std::string bytes) {
    std::lock_guard guard(mutex_);
    File& file = files_.at(path);
    file.bytes = std::move(bytes);
    file.modified = nextTime();
  }
  // Sets the file's time back by `nanoseconds`, as a file renamed into its
  // place keeps its older time.
  void backdate(const std::string& path, std::int64_t nanoseconds) {
    std::lock_guard guard(mutex_);
    files_.at(path).modified -= nanoseconds;
  }
  void remove(const std::string& path) {
    std::lock_guard guard(mutex_);
    files_.erase(path);
  }
  // Moves the clock on by `nanoseconds`.
  void advanceClock(std::int64_t nanoseconds) {
    std::lock_guard guard(mutex_);
    clock_ += nanoseconds;
  }
  std::optional<std::string> contents(const std::string& path) const {
    std::lock_guard guard(mutex_);
    auto file = files_.find(path);
    return file == files_.end() ? std::nullopt : std::optional<std::string>(file->second.bytes);
  }
  // Every file's path, sorted.
  std::vector<std::string> paths() const {
    std::lock_guard guard(mutex_);
    std::vector<std::string> names;
    for (const auto& [path, file] : files_) names.push_back(path);
    return names;
  }
  bool hasFolder(const std::string& path) const {
    std::lock_guard guard(mutex_);
    return folders_.contains(path);
  }

  // Raised by createOutput, openListing and openFile of `name` and by
  // lockFolder of a folder whose lock file it is.
  void failOpening(const std::string& name, int errorNumber) { set(openingFailures_, name, errorNumber); }
  void failWriting(const std::string& name, InjectedFailure failure) { set(writingFailures_, name, failure); }
  void failCommitting(const std::string& name, int errorNumber) { set(committingFailures_, name, errorNumber); }
  void failReading(const std::string& name, InjectedFailure failure) { set(readingFailures_, name, failure); }
  void failMakingFolder(const std::string& path, int errorNumber) { set(folderFailures_, path, errorNumber); }
  // `path` becomes another user's symbolic link (a folder's path too),
  // which the program may not write through.
  void plantForeignLink(const std::string& path) {
    std::lock_guard guard(mutex_);
    foreignLinks_.insert(path);
  }
  // Takes back every failure injected for `name` (a folder's sync too).
  void heal(const std::string& name) {
    std::lock_guard guard(mutex_);
    openingFailures_.erase(name);
    writingFailures_.erase(name);
    committingFailures_.erase(name);
    readingFailures_.erase(name);
    syncFailures_.erase(name);
  }
  // Runs `action` whenever the listing `name` has given its first bytes to
  // a reading, while the rest is still to be read.
  void whileReading(const std::string& name, std::function<void()> action) {
    set(readingActions_, name, std::move(action));
  }
  // Runs `action` whenever the listing `name` is opened, before it is read.
  void whenOpened(const std::string& name, std::function<void()> action) { set(openingActions_, name, std::move(action)); }

  // Another build takes the lock of `folder`, or lets it go.
  void holdLockElsewhere(const std::string& folder) {
    std::lock_guard guard(mutex_);
    heldElsewhere_.insert(folder);
  }
  void releaseLockElsewhere(const std::string& folder) {
    {
      std::lock_guard guard(mutex_);
      heldElsewhere_.erase(folder);
    }
    lockReleased_.notify_all();
  }
  // Whether a lock lockFolder gave for `folder` is still held.
  bool lockHeld(const std::string& folder) const {
    std::lock_guard guard(mutex_);
    return heldHere_.contains(folder);
  }

  // The committer's outputs wait, complete and durable, just before their
  // rename until let go: what a crash there leaves is the board as it is.
  void holdPlacing() {
    std::lock_guard guard(mutex_);
    placingHeld_ = true;
  }
  void releasePlacing() {
    {
      std::lock_guard guard(mutex_);
      placingHeld_ = false;
    }
    placingReleased_.notify_all();
  }
  // How many outputs wait at the hold now.
  int outputsHeld() const {
    std::lock_guard guard(mutex_);
    return outputsHeld_;
  }
  // How often the folder's renames were synced.
  int folderSyncs(const std::string& folder) const {
    std::lock_guard guard(mutex_);
    auto found = folderSyncs_.find(folder);
    return found == folderSyncs_.end() ? 0 : found->second;
  }
  // Syncing the folder raises `errorNumber`.
  void failSyncingFolder(const std::string& folder, int errorNumber) { set(syncFailures_, folder, errorNumber); }
  // The outputs a committer put in place, in order.
  std::vector<std::string> placedInTurn() const {
    std::lock_guard guard(mutex_);
    return placed_;
  }
  // What made the outputs durable and put them in place, in order:
  // "durable NAME" and "placed NAME" for an output handed over, "committed
  // NAME" for one committed in place (all three at once), "synced FOLDER"
  // for a folder's renames made durable.
  std::vector<std::string> commitLog() const {
    std::lock_guard guard(mutex_);
    return commitLog_;
  }

  // The program's side.
  std::unique_ptr<FileSystem> jobFiles() override { return std::make_unique<JobFiles>(*this, OutputHandover{}); }
  std::unique_ptr<FileSystem> jobFiles(OutputHandover handover) override {
    return std::make_unique<JobFiles>(*this, std::move(handover));
  }
  void syncFolder(const std::string& folder) override {
    std::lock_guard guard(mutex_);
    if (auto failing = syncFailures_.find(folder); failing != syncFailures_.end()) {
      throw RunError(failing->second, folder);
    }
    ++folderSyncs_[folder];
    commitLog_.push_back("synced " + folder);
  }

  std::optional<FileTime> fileTime(const std::string& path) override {
    std::lock_guard guard(mutex_);
    auto file = files_.find(path);
    if (file == files_.end()) return std::nullopt;
    return stampOf(file->second);
  }

  // Raises 76 about `path` where a file stands in its way, as the disk does.
  void makeFolder(const std::string& path) override {
    std::lock_guard guard(mutex_);
    if (foreignLinks_.contains(path)) throw RunError(pathFileAccessError, path);
    if (auto failing = folderFailures_.find(path); failing != folderFailures_.end()) {
      throw RunError(failing->second, path);
    }
    for (std::string folder = path; !folder.empty(); folder = folderOf(folder)) {
      if (files_.contains(folder)) throw RunError(pathNotFound, path);
    }
    for (std::string folder = path; !folder.empty(); folder = folderOf(folder)) folders_.insert(folder);
  }

  std::unique_ptr<ByteSource> openFile(const std::string& path) override {
    std::lock_guard guard(mutex_);
    raiseOpeningFailure(path);
    auto file = files_.find(path);
    if (file == files_.end()) return nullptr;
    std::optional<InjectedFailure> failure;
    if (auto failing = readingFailures_.find(path); failing != readingFailures_.end()) failure = failing->second;
    return std::make_unique<Source>(path, file->second.bytes, failure, stampOf(file->second), nullptr);
  }

  // Leaves the lock file in the folder, as the disk does.
  std::unique_ptr<BuildLock> lockFolder(const std::string& folder, const LockWait& wait) override {
    const std::string path = folder + "/" + buildLockName;
    std::unique_lock guard(mutex_);
    if (auto failing = openingFailures_.find(path); failing != openingFailures_.end()) {
      throw RunError(failing->second, path);
    }
    if (!folders_.contains(folder)) throw RunError(pathNotFound, path);
    if (!files_.contains(path)) store(path, {});
    auto isFree = [&] { return !heldElsewhere_.contains(folder) && !heldHere_.contains(folder); };
    if (!isFree()) {
      guard.unlock();
      if (wait.waiting) wait.waiting();
      guard.lock();
      if (!wait.limit) {
        lockReleased_.wait(guard, isFree);
      } else if (!lockReleased_.wait_for(guard, *wait.limit, isFree)) {
        return nullptr;
      }
    }
    heldHere_.insert(folder);
    return std::make_unique<Lock>(*this, folder);
  }

  // Raises 75 for a path planted as another user's link.
  void refuseForeignLinks(const std::string& path) override {
    std::lock_guard guard(mutex_);
    if (foreignLinks_.contains(path)) throw RunError(pathFileAccessError, path);
  }

  // Hidden files are never left in memory; what a test asks to be removed
  // is noted.
  void removeLeftovers(const std::string& folder, const std::vector<std::string>& names) override {
    std::lock_guard guard(mutex_);
    for (const std::string& name : names) leftoversRemoved_.push_back(folder + "/" + name);
  }
  // The files directly in `folder` whose names `stale` accepts are removed.
  void removeFilesNamed(const std::string& folder, const std::function<bool(std::string_view)>& stale) override {
    std::lock_guard guard(mutex_);
    const std::string start = folder + "/";
    std::erase_if(files_, [&](const auto& entry) {
      const std::string& path = entry.first;
      return path.starts_with(start) && path.find('/', start.size()) == std::string::npos &&
             stale(std::string_view(path).substr(start.size()));
    });
  }
  // The outputs whose leftovers the build asked to remove, in order.
  std::vector<std::string> leftoversRemoved() const {
    std::lock_guard guard(mutex_);
    return leftoversRemoved_;
  }

 private:
  struct File {
    std::string bytes;
    std::int64_t modified = 0;
    std::int64_t inode = 0;
  };
  // Every file is on the one device.
  static constexpr std::int64_t device = 1;
  static FileTime stampOf(const File& file) {
    return FileTime{static_cast<std::int64_t>(file.bytes.size()), file.modified, device, file.inode};
  }

  // A complete output handed to the committer: its commit failure is the
  // sync's, and its bytes are stored when it is placed.
  class Pending final : public PendingOutput {
   public:
    Pending(MemoryBoard& board, std::string name, std::string bytes, std::optional<int> failure)
        : board_(board), name_(std::move(name)), folder_(folderOf(name_)), bytes_(std::move(bytes)),
          failure_(failure) {}
    void makeDurable() override {
      if (failure_) throw RunError(*failure_, name_);
      std::lock_guard guard(board_.mutex_);
      board_.commitLog_.push_back("durable " + name_);
    }
    void place() override {
      std::unique_lock guard(board_.mutex_);
      ++board_.outputsHeld_;
      board_.placingReleased_.wait(guard, [&] { return !board_.placingHeld_; });
      --board_.outputsHeld_;
      board_.store(name_, std::move(bytes_));
      board_.placed_.push_back(name_);
      board_.commitLog_.push_back("placed " + name_);
    }
    const std::string& folder() const override { return folder_; }

   private:
    MemoryBoard& board_;
    std::string name_;
    std::string folder_;
    std::string bytes_;
    std::optional<int> failure_;
  };

  // The output file of one sink: raises its failures about its name, and
  // stores its bytes on commit, or hands them over.
  class Sink final : public ByteSink {
   public:
    Sink(MemoryBoard& board, std::string name, SinkFailures failures, OutputHandover handover)
        : board_(board), name_(std::move(name)), committing_(failures.committing),
          sink_(record_, SinkFailures{failures.writing, std::nullopt}), handover_(std::move(handover)) {}
    void write(const char* data, std::size_t size) override {
      try {
        sink_.write(data, size);
      } catch (const RunError& error) {
        throw error.about(name_);
      }
    }
    void commit() override {
      sink_.commit();
      if (handover_) {
        handover_(std::make_unique<Pending>(board_, name_, record_.bytes, committing_));
        return;
      }
      if (committing_) throw RunError(*committing_, name_);
      board_.write(name_, record_.bytes);
      std::lock_guard guard(board_.mutex_);
      board_.commitLog_.push_back("committed " + name_);
    }

   private:
    MemoryBoard& board_;
    std::string name_;
    std::optional<int> committing_;
    SinkRecord record_;
    MemorySink sink_;
    OutputHandover handover_;
  };

  // The file `name`, as it was when opened: raises its failure about its
  // name, and runs `action` once it has given its first bytes.
  class Source final : public ByteSource {
   public:
    Source(std::string name, std::string bytes, std::optional<InjectedFailure> failure, FileTime opened,
           std::function<void()> action)
        : name_(std::move(name)), source_(std::move(bytes), wholeContent, failure), opened_(opened),
          action_(std::move(action)) {}
    std::size_t read(char* buffer, std::size_t size) override {
      std::size_t count = 0;
      try {
        count = source_.read(buffer, size);
      } catch (const RunError& error) {
        throw error.about(name_);
      }
      if (count > 0 && action_) std::exchange(action_, nullptr)();
      return count;
    }
    std::optional<FileStamp> opened() const override { return opened_; }

   private:
    std::string name_;
    MemorySource source_;
    FileTime opened_;
    std::function<void()> action_;
  };

  class JobFiles final : public FileSystem {
   public:
    JobFiles(MemoryBoard& board, OutputHandover handover) : board_(board), handover_(std::move(handover)) {}
    std::unique_ptr<ByteSink> createOutput(const std::string& name) override {
      return board_.createOutput(name, handover_);
    }
    std::unique_ptr<ByteSource> openListing(const std::string& name) override { return board_.openListing(name); }

   private:
    MemoryBoard& board_;
    OutputHandover handover_;
  };

  class Lock final : public BuildLock {
   public:
    Lock(MemoryBoard& board, std::string folder) : board_(board), folder_(std::move(folder)) {}
    ~Lock() override {
      {
        std::lock_guard guard(board_.mutex_);
        board_.heldHere_.erase(folder_);
      }
      board_.lockReleased_.notify_all();
    }

   private:
    MemoryBoard& board_;
    std::string folder_;
  };

  // Raises 76 when the folder of `name` was never made.
  std::unique_ptr<ByteSink> createOutput(const std::string& name, const OutputHandover& handover) {
    std::lock_guard guard(mutex_);
    raiseOpeningFailure(name);
    if (const std::string folder = folderOf(name); !folder.empty() && !folders_.contains(folder)) {
      throw RunError(pathNotFound, name);
    }
    SinkFailures failures;
    if (auto failing = writingFailures_.find(name); failing != writingFailures_.end()) failures.writing = failing->second;
    if (auto failing = committingFailures_.find(name); failing != committingFailures_.end()) {
      failures.committing = failing->second;
    }
    return std::make_unique<Sink>(*this, name, failures, handover);
  }

  // Raises 53 for a file that is not there.
  std::unique_ptr<ByteSource> openListing(const std::string& name) {
    std::function<void()> action;
    {
      std::lock_guard guard(mutex_);
      if (auto found = openingActions_.find(name); found != openingActions_.end()) action = found->second;
    }
    if (action) action();
    std::lock_guard guard(mutex_);
    raiseOpeningFailure(name);
    auto file = files_.find(name);
    if (file == files_.end()) throw RunError(fileNotFound, name);
    std::optional<InjectedFailure> failure;
    if (auto failing = readingFailures_.find(name); failing != readingFailures_.end()) failure = failing->second;
    std::function<void()> whileRead;
    if (auto found = readingActions_.find(name); found != readingActions_.end()) whileRead = found->second;
    return std::make_unique<Source>(name, file->second.bytes, failure, stampOf(file->second), std::move(whileRead));
  }

  void raiseOpeningFailure(const std::string& name) const {
    if (auto failing = openingFailures_.find(name); failing != openingFailures_.end()) {
      throw RunError(failing->second, name);
    }
  }

  template <class Value>
  void set(std::map<std::string, Value>& table, const std::string& name, Value value) {
    std::lock_guard guard(mutex_);
    table[name] = std::move(value);
  }

  std::int64_t nextTime() { return clock_ += tick; }
  void store(const std::string& path, std::string bytes) {
    files_[path] = File{std::move(bytes), nextTime(), ++lastInode_};
  }

  static std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
  }

  mutable std::mutex mutex_;
  std::condition_variable lockReleased_;
  std::condition_variable placingReleased_;
  bool placingHeld_ = false;
  int outputsHeld_ = 0;
  std::map<std::string, int> folderSyncs_;
  std::map<std::string, int> syncFailures_;
  std::vector<std::string> placed_;
  std::vector<std::string> commitLog_;
  // Some time in 2024, in nanoseconds since the epoch.
  std::int64_t clock_ = 1'710'000'000'000'000'000;
  std::map<std::string, File> files_;
  std::set<std::string> folders_;
  std::set<std::string> heldElsewhere_;
  std::set<std::string> heldHere_;
  std::set<std::string> foreignLinks_;
  std::vector<std::string> leftoversRemoved_;
  std::map<std::string, int> openingFailures_;
  std::map<std::string, InjectedFailure> writingFailures_;
  std::map<std::string, int> committingFailures_;
  std::map<std::string, InjectedFailure> readingFailures_;
  std::map<std::string, int> folderFailures_;
  std::map<std::string, std::function<void()>> openingActions_;
  std::map<std::string, std::function<void()>> readingActions_;
  std::int64_t lastInode_ = 0;
};

}  // namespace dirlume
