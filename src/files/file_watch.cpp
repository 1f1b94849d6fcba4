#include "files/file_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "errors/file_errors.h"
#include "errors/run_error.h"

namespace dirlume {
namespace {

// In a folder: a file written and closed, moved in or out, made or deleted,
// or its time changed (touch). On a file: written, or its time changed.
constexpr std::uint32_t folderEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_ONLYDIR;
constexpr std::uint32_t fileEvents = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB;

// Room for many events at once.
constexpr std::size_t eventBufferSize = 64 * (sizeof(inotify_event) + NAME_MAX + 1);

}  // namespace

InotifyWatch::InotifyWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) throw RunError(fileErrorNumber(FileOperation::openListing, errno), "inotify");
}

InotifyWatch::~InotifyWatch() { ::close(fd_); }

void InotifyWatch::watch(const std::vector<std::filesystem::path>& files) {
  // Events of the old watches that have come are taken first, under the
  // names they were given then.
  readEvents();
  std::map<int, Watched> watches;
  for (const std::filesystem::path& file : files) {
    const std::filesystem::path absolute = std::filesystem::absolute(file).lexically_normal();
    const std::filesystem::path folder = absolute.parent_path();
    // Adding a watch on an inode watched already gives its number again.
    const int folderWatch = inotify_add_watch(fd_, folder.c_str(), folderEvents);
    if (folderWatch < 0) {
      // A listing whose folder is not there fails its area's build, which
      // says so; the rest of the board is still watched.
      if (errno == ENOENT || errno == ENOTDIR) continue;
      throw RunError(fileErrorNumber(FileOperation::findDirectory, errno), folder.string());
    }
    watches[folderWatch].byName[absolute.filename().string()] = file;
    const int fileWatch = inotify_add_watch(fd_, absolute.c_str(), fileEvents);
    if (fileWatch >= 0 && fileWatch != folderWatch) watches[fileWatch].file = file;
  }
  for (const auto& [number, watched] : watches_) {
    if (!watches.contains(number)) inotify_rm_watch(fd_, number);
  }
  watches_ = std::move(watches);
}

void InotifyWatch::readEvents() {
  alignas(inotify_event) char buffer[eventBufferSize];
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;  // none left (EAGAIN), or nothing more to learn
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto found = watches_.find(event->wd);
      if (found == watches_.end()) continue;
      const Watched& watched = found->second;
      if (event->len > 0) {
        if (auto file = watched.byName.find(event->name); file != watched.byName.end()) pending_.insert(file->second);
      } else if (!watched.file.empty() && (event->mask & fileEvents) != 0) {
        pending_.insert(watched.file);
      }
    }
  }
}

std::set<std::filesystem::path> InotifyWatch::changes(std::chrono::milliseconds limit) {
  readEvents();
  if (pending_.empty()) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(limit.count())) > 0) readEvents();
  }
  return std::exchange(pending_, {});
}

}  // namespace dirlume
