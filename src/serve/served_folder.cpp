/*
 * Answers a request target with the build's version or with a file under the output folder, and
 * with a 404 when any step of the lookup fails. answerFrom() turns the target into a relative
 * path, follows links through insideRoot(), reads the file whole and picks its type. Pages also
 * get the reload script, stamped with the same version that the version path reports.
 */
#include "serve/served_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "http/content_types.h"
#include "http/reload_script.h"
#include "http/request_target.h"

namespace dirlume {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view versionType = "text/plain; charset=utf-8";
constexpr std::string_view notFoundType = "text/plain; charset=utf-8";
constexpr std::string_view notFoundText = "Not found\n";

HttpReply notFound() { return {httpNotFound, std::string(notFoundType), std::string(notFoundText)}; }

// `path` with every link followed, when it lies inside `root` (followed
// already); nothing otherwise or when it is not there.
std::optional<fs::path> insideRoot(const fs::path& root, const fs::path& path) {
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  // Compared by whole path components: with root /srv/out, the file /srv/out2/a differs at "out2"
  // and is refused, though its text starts with the root's.
  if (std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end()) return std::nullopt;
  return real;
}

std::optional<std::string> wholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

HttpReply answerFrom(const ServedFolder& folder, std::string_view target) {
  // Tested before the folder is looked at, so a file of this name in it is not served.
  if (targetPathPart(target) == buildVersionPath) {
    return {httpOk, std::string(versionType), std::to_string(folder.version) + "\n"};
  }
  const std::optional<TargetPath> asked = targetPath(target);
  if (!asked) return notFound();
  std::error_code error;
  const fs::path root = fs::canonical(folder.root, error);
  if (error) return notFound();

  std::optional<fs::path> real = insideRoot(root, root / asked->relative);
  // The type follows the name asked for, not the name a link leads to.
  std::string name = fs::path(asked->relative).filename().string();
  if (real && fs::is_directory(*real, error)) {
    // The index page may itself be a link, so it goes through insideRoot() as well.
    real = insideRoot(root, *real / folder.index);
    name = folder.index;
  } else if (asked->folder) {
    return notFound();  // "page.html/"
  }
  if (!real || !fs::is_regular_file(*real, error)) return notFound();
  std::optional<std::string> bytes = wholeFile(*real);
  if (!bytes) return notFound();

  if (!isPageName(name)) return {httpOk, contentTypeOf(name, folder.feed, {}), std::move(*bytes)};
  const std::string charset = declaredCharset(*bytes);
  return {httpOk, contentTypeOf(name, folder.feed, charset), withReloadScript(*bytes, folder.version)};
}

}  // namespace dirlume
