// Fuzzing the site file: any bytes either give a site whose areas are all
// usable, or a SiteFileError placed on a real line and column. Nothing else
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

void checkSite(const dirlume::Site& site) {
  require(!site.areas.empty(), "at least one area");
  require(isPlainFileName(site.index), "index is a plain file name", site.index);
  std::set<std::string> names;
  std::set<std::string> pages{site.index};
  for (const dirlume::SiteArea& area : site.areas) {
    require(isAreaName(area.name), "area name", area.name);
    require(names.insert(area.name).second, "area names unique", area.name);
    require(isPlainFileName(area.page), "page is a plain file name", area.page);
    require(pages.insert(area.page).second, "pages unique and not the index", area.page);
    require(area.place.line >= 1 && area.place.column >= 1, "area place", area.name);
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
