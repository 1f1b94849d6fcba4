#include "app/checksum_cache.h"

#include <charconv>

namespace dirlume {
namespace {

// The first line; a later layout of the lines gets another.
constexpr std::string_view cacheHeading = "dirlume checksums 1\n";
constexpr std::size_t sha256HexDigits = 64;

bool isLowerHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The number at the start of `text`, and `text` after it and one blank.
template <class Number>
bool takeNumber(std::string_view& text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end == text.data() + text.size() || *end != ' ') return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return true;
}

}  // namespace

std::string checksumText(const ChecksumCache& cache) {
  std::string text(cacheHeading);
  for (const auto& [file, sum] : cache) {
    text.append(std::to_string(file.device)).append(1, ' ');
    text.append(std::to_string(file.inode)).append(1, ' ');
    text.append(std::to_string(file.size)).append(1, ' ');
    text.append(std::to_string(file.modifiedNanoseconds)).append(1, ' ');
    text.append(sum).append(1, '\n');
  }
  return text;
}

ChecksumCache parseChecksums(std::string_view text) {
  ChecksumCache cache;
  if (!text.starts_with(cacheHeading)) return cache;
  text.remove_prefix(cacheHeading.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    FileIdentity file;
    if (!takeNumber(line, file.device) || !takeNumber(line, file.inode) || !takeNumber(line, file.size) ||
        !takeNumber(line, file.modifiedNanoseconds)) {
      continue;
    }
    if (line.size() != sha256HexDigits || !isLowerHex(line)) continue;
    cache[file] = std::string(line);
  }
  return cache;
}

}  // namespace dirlume
