/*
 * Builds and recognises hidden names made of a dot, the output's name, a dot and drawn letters or
 * digits; both recognisers compare against the one prefix builder.
 */
#include "files/temporary_names.h"

#include <climits>

namespace dirlume {
namespace {

// The leading dot, the dot before the drawn characters, and those.
constexpr std::size_t decoration = 2 + hiddenNameDrawn;

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string hiddenNamePrefix(std::string_view fileName) {
  std::string prefix = ".";
  // Cut so that the whole hidden name fits in NAME_MAX bytes; long names alike up to the cut share
  // a prefix.
  prefix.append(fileName.substr(0, NAME_MAX - decoration));
  prefix += '.';
  return prefix;
}

bool isHiddenNameOf(std::string_view entry, std::string_view fileName) {
  const std::string prefix = hiddenNamePrefix(fileName);
  if (entry.size() != prefix.size() + hiddenNameDrawn || !entry.starts_with(prefix)) return false;
  for (char c : entry.substr(prefix.size())) {
    if (!isLetterOrDigit(c)) return false;
  }
  return true;
}

std::optional<std::string_view> outputOfHiddenName(std::string_view entry) {
  if (entry.size() <= decoration || entry.front() != '.') return std::nullopt;
  const std::string_view output = entry.substr(1, entry.size() - decoration);
  // An output part this long may have been cut, so the full name cannot be told from it.
  if (output.size() >= NAME_MAX - decoration || !isHiddenNameOf(entry, output)) return std::nullopt;
  return output;
}

}  // namespace dirlume
