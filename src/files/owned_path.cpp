#include "files/owned_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <vector>

#include "errors/file_errors.h"

namespace dirlume {
namespace {

// The longest chain of symbolic links followed, as the kernel's limit.
constexpr int maxLinkHops = 40;

bool ownedHere(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// The parts of `path` between its slashes, in order, pushed before `rest`.
void pushPartsInFront(const std::string& path, std::deque<std::string>& rest) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= path.size()) {
    const std::string::size_type slash = path.find('/', start);
    const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  rest.insert(rest.begin(), parts.begin(), parts.end());
}

std::string parentOf(const std::string& folder) {
  const std::string::size_type slash = folder.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& part) {
  std::string path = folder;
  if (path != "/") path += '/';
  path.append(part);
  return path;
}

std::string currentFolder() {
  std::vector<char> buffer(PATH_MAX);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) raiseFileError(FileOperation::findDirectory, errno);
  return buffer.data();
}

std::string linkText(const std::string& link) {
  std::vector<char> buffer(PATH_MAX);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) raiseFileError(FileOperation::createOutput, errno);
  if (static_cast<std::size_t>(length) == buffer.size()) raiseFileError(FileOperation::createOutput, ENAMETOOLONG);
  return {buffer.data(), static_cast<std::size_t>(length)};
}

}  // namespace

void requireOwnedPath(const std::string& path, PathEnd end) {
  // The folder reached so far, with every link on the way resolved; the
  // current folder as the system gives it has none.
  std::string reached = !path.empty() && path.front() == '/' ? "/" : currentFolder();
  std::deque<std::string> rest;
  pushPartsInFront(path, rest);
  int hops = 0;
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      reached = parentOf(reached);
      continue;
    }
    const std::string next = joined(reached, part);
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) {
      // Not there yet (or something on the way is no folder): nothing
      // further can lead elsewhere, and the write itself tells what is wrong.
      if (errno == ENOENT || errno == ENOTDIR) return;
      raiseFileError(FileOperation::createOutput, errno);
    }
    if (S_ISLNK(info.st_mode)) {
      if (!ownedHere(info.st_uid)) raiseFileError(FileOperation::createOutput, Refusal::foreignLink);
      if (++hops > maxLinkHops) raiseFileError(FileOperation::createOutput, ELOOP);
      const std::string target = linkText(next);
      if (!target.empty() && target.front() == '/') reached.assign(1, '/');
      pushPartsInFront(target, rest);
      continue;
    }
    reached = next;
  }
  if (end != PathEnd::folder) return;
  struct stat folder {};
  if (::stat(reached.c_str(), &folder) != 0) return;
  if (S_ISDIR(folder.st_mode) && !ownedHere(folder.st_uid)) {
    raiseFileError(FileOperation::createOutput, Refusal::foreignFolder);
  }
}

}  // namespace dirlume
