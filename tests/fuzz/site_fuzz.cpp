// Fuzzing the site file: any bytes either give a site whose areas are all
// usable, whose texts hold nothing a page may not and whose links run no
// script, or a SiteFileError placed on a real line and column. Nothing else
// may come out of the reader.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_require.h"
#include "site/site_file.h"

namespace {

using dirlume::fuzz::require;

// The rules for names written out again here, so that the reader is checked
// against them rather than against itself.

bool isAreaNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool isAreaName(std::string_view name) {
  if (name.empty() || name.size() > 32) return false;
  for (const char c : name) {
    if (!isAreaNameCharacter(c)) return false;
  }
  return true;
}

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

// The characters HTML and XML forbid, found in UTF-8 text (which the
// TOML parser has checked): the controls but tab, line feed and carriage
// return, and the noncharacters.
bool holdsForbiddenCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
      c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F) ||
        (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) {
      return true;
    }
    at += length;
  }
  return false;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether a browser could find in the address a scheme other than those
// that lead to a place.
bool runsAScheme(std::string_view address) {
  for (const char c : address) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  }
  const std::string_view head = address.substr(0, address.find_first_of("/?#"));
  if (head.find_first_of(":&") == std::string_view::npos) return false;
  std::string scheme;
  for (const char c : head.substr(0, head.find(':'))) scheme += lower(c);
  return scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto";
}

void checkSite(const dirlume::Site& site) {
  require(!site.areas.empty(), "at least one area");
  require(isPlainFileName(site.index), "index is a plain file name", site.index);
  for (const std::string* text : {&site.title, &site.index, &site.border, &site.background, &site.baseUrl}) {
    require(!holdsForbiddenCharacter(*text), "site text a page may hold", *text);
  }
  std::set<std::string> names;
  std::set<std::string> pages{site.index};
  for (const dirlume::SiteArea& area : site.areas) {
    require(isAreaName(area.name), "area name", area.name);
    require(names.insert(area.name).second, "area names unique", area.name);
    require(isPlainFileName(area.page), "page is a plain file name", area.page);
    require(pages.insert(area.page).second, "pages unique and not the index", area.page);
    require(area.place.line >= 1 && area.place.column >= 1, "area place", area.name);
    for (const std::string* text : {&area.title, &area.page, &area.description, &area.background, &area.backText,
                                     &area.linkPrefix, &area.backLink}) {
      require(!holdsForbiddenCharacter(*text), "area text a page may hold", *text);
    }
    require(!runsAScheme(area.linkPrefix), "link prefix leads to a place", area.linkPrefix);
    require(!runsAScheme(area.backLink), "link back leads to a place", area.backLink);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    checkSite(dirlume::parseSite(text, "fuzz/site.toml"));
  } catch (const dirlume::SiteFileError& error) {
    require(error.line >= 1 && error.column >= 1, "error place from 1:1", error.what());
    require(!error.message.empty(), "error message", error.what());
    require(error.file == "fuzz/site.toml", "error names the file", error.what());
  }
  return 0;
}
