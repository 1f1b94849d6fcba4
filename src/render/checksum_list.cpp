/*
 * Builds the checksum text in memory in one pass over the files; a file without a checksum adds no
 * line.
 */
#include "render/checksum_list.h"

namespace dirlume {

std::string sha256SumsText(const std::vector<DiskFile>& files) {
  std::string text;
  for (const DiskFile& file : files) {
    if (file.sha256.empty()) continue;
    // The mark that announces an escaped name stands before the digits, so the name is searched
    // before anything is written.
    const bool escaped = file.name.find_first_of("\n\\") != std::string::npos;
    if (escaped) text += '\\';
    text.append(file.sha256).append("  ");
    for (char c : file.name) {
      if (!escaped) {
        text += c;
      } else if (c == '\n') {
        text += "\\n";
      } else if (c == '\\') {
        text += "\\\\";
      } else {
        text += c;
      }
    }
    text += '\n';
  }
  return text;
}

}  // namespace dirlume
