#include "site/site_keys.h"

namespace dirlume {
namespace {

using enum KeyValue;

constexpr bool site = true;
constexpr bool area = true;
constexpr bool notSite = false;
constexpr bool notArea = false;

constexpr SiteKey siteKeys[] = {
    // The site's own.
    {"output", path, site, notArea},
    {"format", format, site, notArea},
    {"lang", language, site, notArea},
    {"index", fileName, site, notArea},
    {"area", areaTables, site, notArea},
    {"new_page", optionalFile, site, notArea},
    {"new_days", count, site, notArea},
    {"feed", optionalFile, site, notArea},
    {"base_url", url, site, notArea},
    {"json", flag, site, notArea},

    // Each area's own.
    {"name", areaName, notSite, area},
    {"listing", path, notSite, area},
    {"page", fileName, notSite, area},
    {"description", text, notSite, area},

    // The site's title and each area's title: neither is a default for the other.
    {"title", text, site, area},

    // An area's own, or at the top of the file the default of every area.
    {"link_prefix", text, site, area},
    {"header_lines", count, site, area},
    {"border", count, site, area},
    {"background", text, site, area},
    {"back_text", text, site, area},
    {"back_link", text, site, area},
    {"link_case", linkCase, site, area},
};

}  // namespace

const SiteKey* findSiteKey(std::string_view key, KeyScope scope) {
  for (const SiteKey& row : siteKeys) {
    if (row.key == key && (scope == KeyScope::site ? row.inSite : row.inArea)) return &row;
  }
  return nullptr;
}

std::span<const SiteKey> siteKeyTable() { return siteKeys; }

}  // namespace dirlume
