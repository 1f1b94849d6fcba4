/*
 * Supplies the functions by which FreeColumnsReader reads this layout: one finds the file lines,
 * the other two apply the continuation rule.
 */
#include "listing/files_bbs_reader.h"

#include "listing/continuation_rule.h"
#include "listing/continuation_text.h"
#include "listing/name_size_date_reader.h"

namespace dirlume {
namespace {

// What DOS does not allow in a file name, besides the control characters.
constexpr std::string_view notInNames = "\"*+,/:;<=>?[\\]|";

bool isContinuation(std::string_view line) {
  return line.starts_with(' ') || line.starts_with('|') || line.starts_with('+');
}

bool mayBeFileName(std::string_view word) {
  bool letterOrDigit = false;
  for (char c : word) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || notInNames.find(c) != std::string_view::npos) return false;
    // Bytes from 128 up count like letters, so a name written wholly in them passes, while "----"
    // does not.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || code >= 128) {
      letterOrDigit = true;
    }
  }
  return letterOrDigit;
}

bool isDescriptionLine(std::string_view line, const ReadingRules& rules) {
  return continuesDescription(line, rules.continuation);
}

std::string_view descriptionText(std::string_view line, const ReadingRules& rules) {
  return continuationText(line, rules.continuation);
}

}  // namespace

std::optional<ListedFile> filesBbsFile(std::string_view line, DateOrder order) {
  // This test does not look at the reading rules: with the mark set to "+", a line beginning with
  // "|" continues nothing, yet it is still no file and becomes a heading.
  if (line.empty() || line.starts_with(';') || isContinuation(line)) return std::nullopt;
  if (nameSizeDateFile(line, order)) return std::nullopt;
  // Without a blank nameEnd is npos, so the whole line is the name and no description is set.
  const std::size_t nameEnd = line.find(' ');
  ListedFile file;
  file.name = line.substr(0, nameEnd);
  if (!mayBeFileName(file.name)) return std::nullopt;
  if (nameEnd != std::string_view::npos) {
    std::string_view rest = line.substr(nameEnd);
    rest.remove_prefix(leadingBlanks(rest));
    file.description = rest;
  }
  return file;
}

FilesBbsReader::FilesBbsReader(ListingEvents& events, const ReadingRules& rules)
    : FreeColumnsReader(events, rules, filesBbsFile, isDescriptionLine, descriptionText) {}

}  // namespace dirlume
