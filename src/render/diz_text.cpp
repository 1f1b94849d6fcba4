/*
 * Cuts an upload's description into lines, as views into the caller's bytes or as plain UTF-8
 * copies.
 */
#include "render/diz_text.h"

#include "render/pcboard_text.h"

namespace dirlume {

constexpr char endOfText = '\x1A';

std::vector<std::string_view> dizLines(std::string_view bytes) {
  // Without the end mark, find gives npos and substr keeps everything.
  bytes = bytes.substr(0, bytes.find(endOfText));
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    // CR LF counts as one line end, a lone CR or LF as one too, so empty lines between texts are
    // kept.
    const std::size_t next = bytes.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    bytes.remove_prefix(next);
  }
  while (!lines.empty() && lines.back().find_first_not_of(" \t") == std::string_view::npos) lines.pop_back();
  return lines;
}

std::vector<std::string> plainDizLines(std::string_view bytes, Charset charset) {
  std::vector<std::string> plain;
  for (std::string_view line : dizLines(bytes)) {
    std::string text;
    appendPlainText(text, line, charset, true, PlainBlanks::trailing);
    plain.push_back(std::move(text));
  }
  return plain;
}

}  // namespace dirlume
