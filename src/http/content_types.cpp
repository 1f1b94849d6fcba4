#include "http/content_types.h"

#include <algorithm>
#include <cctype>

namespace dirlume {
namespace {

struct TypeRow {
  std::string_view ending;  // lower case, with its dot
  std::string_view type;
  bool text;                // sent with "; charset=utf-8"
};

constexpr std::string_view feedType = "application/atom+xml";
constexpr std::string_view unknownType = "application/octet-stream";
constexpr std::string_view utf8Parameter = "; charset=utf-8";

// The pages, the lists, the feed, the style and script a board may add, and
// the pictures of its pages.
constexpr TypeRow typeTable[] = {
    {".json", "application/json", false},  // always UTF-8, and the type has no charset parameter
    {".xml", "application/xml", false},    // declares its own encoding
    {".js", "text/javascript", true},
    {".mjs", "text/javascript", true},
    {".css", "text/css", true},
    {".txt", "text/plain", true},
    {".png", "image/png", false},
    {".gif", "image/gif", false},
    {".jpg", "image/jpeg", false},
    {".jpeg", "image/jpeg", false},
    {".webp", "image/webp", false},
    {".svg", "image/svg+xml", false},
    {".ico", "image/vnd.microsoft.icon", false},
};

constexpr std::string_view pageEndings[] = {".html", ".htm"};

// How far into a page its character set is looked for, as browsers do.
constexpr std::size_t charsetLookLength = 1024;

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool isCharsetByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || c == '.' || c == ':';
}

}  // namespace

bool isPageName(std::string_view name) {
  const std::string lower = lowerCase(name);
  return std::any_of(std::begin(pageEndings), std::end(pageEndings),
                     [&](std::string_view ending) { return lower.ends_with(ending); });
}

std::string contentTypeOf(std::string_view name, std::string_view feedName, std::string_view pageCharset) {
  if (!feedName.empty() && name == feedName) return std::string(feedType);
  if (isPageName(name)) {
    std::string type = "text/html; charset=";
    type += pageCharset;
    return type;
  }
  const std::string lower = lowerCase(name);
  for (const TypeRow& row : typeTable) {
    if (!lower.ends_with(row.ending)) continue;
    std::string type(row.type);
    if (row.text) type += utf8Parameter;
    return type;
  }
  return std::string(unknownType);
}

std::string declaredCharset(std::string_view page) {
  const std::string head = lowerCase(page.substr(0, std::min(page.size(), charsetLookLength)));
  constexpr std::string_view key = "charset=";
  for (std::size_t at = head.find(key); at != std::string::npos; at = head.find(key, at + 1)) {
    // Inside a tag only: the nearest '<' before it comes after any '>'.
    const std::size_t open = head.rfind('<', at);
    const std::size_t close = head.rfind('>', at);
    if (open == std::string::npos || (close != std::string::npos && close > open)) continue;
    std::size_t from = at + key.size();
    while (from < head.size() && (head[from] == '"' || head[from] == '\'' || head[from] == ' ')) ++from;
    std::size_t to = from;
    while (to < head.size() && isCharsetByte(head[to])) ++to;
    if (to > from) return head.substr(from, to - from);
  }
  return std::string(undeclaredPageCharset);
}

}  // namespace dirlume
