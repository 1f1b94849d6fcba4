/*
 * Turns a request's target into a relative path by cutting off the query, splitting at "/" and
 * decoding each name by itself. The split comes before the decoding, so an escaped "%2F" is met
 * inside a name and refused instead of making another folder level. One refused name refuses the
 * whole target.
 */
#include "http/request_target.h"

#include <optional>

namespace dirlume {
namespace {

constexpr char separator = '/';
constexpr int hexBase = 16;
constexpr int firstHexLetterValue = 10;  // of "a" and "A"
constexpr unsigned char firstPrintable = 0x20;
constexpr unsigned char deleteByte = 0x7f;

std::optional<int> hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + firstHexLetterValue;
  if (c >= 'A' && c <= 'F') return c - 'A' + firstHexLetterValue;
  return std::nullopt;
}

// One name of the path, its escapes decoded; nothing when it may not stand.
std::optional<std::string> decodedName(std::string_view raw) {
  std::string name;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    char c = raw[at];
    if (c == '%') {
      // Both digits must lie inside this name: "%4" ends too early, while "%41" gives 4 * 16 + 1 =
      // 65, an "A".
      if (at + 2 >= raw.size()) return std::nullopt;
      const auto high = hexValue(raw[at + 1]);
      const auto low = hexValue(raw[at + 2]);
      if (!high || !low) return std::nullopt;
      c = static_cast<char>(*high * hexBase + *low);
      at += 2;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (c == separator || c == '\\' || byte < firstPrintable || byte == deleteByte) return std::nullopt;
    name += c;
  }
  // Tested after decoding, so "%2e%2e" is refused just as ".." is.
  if (name.empty() || name.front() == '.') return std::nullopt;
  return name;
}

}  // namespace

std::string_view targetPathPart(std::string_view target) {
  return target.substr(0, target.find_first_of("?#"));
}

std::optional<TargetPath> targetPath(std::string_view target) {
  std::string_view path = targetPathPart(target);
  if (path.empty() || path.front() != separator || path.find("//") != std::string_view::npos) return std::nullopt;
  path.remove_prefix(1);
  TargetPath result;
  // "/" leaves an empty path, the served folder itself; "/a/b/" sets folder and, with its last "/"
  // dropped, gives "a/b".
  result.folder = path.empty() || path.back() == separator;
  if (result.folder && !path.empty()) path.remove_suffix(1);
  while (!path.empty()) {
    const std::size_t end = path.find(separator);
    const auto name = decodedName(path.substr(0, end));
    if (!name) return std::nullopt;
    if (!result.relative.empty()) result.relative += separator;
    result.relative += *name;
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
    if (path.empty()) return std::nullopt;  // "//" at the end
  }
  return result;
}

}  // namespace dirlume
