#include "site/site_keys.h"

#include <iterator>

namespace dirlume {
namespace {

using enum KeyValue;
using Name = SiteKeyName;

constexpr bool site = true;
constexpr bool area = true;
constexpr bool notSite = false;
constexpr bool notArea = false;

constexpr SiteKey siteKeys[] = {
    // The site's own.
    {Name::output, "output", path, site, notArea},
    {Name::format, "format", format, site, notArea},
    {Name::language, "lang", language, site, notArea},
    {Name::index, "index", fileName, site, notArea},
    {Name::area, "area", areaTables, site, notArea},
    {Name::newPage, "new_page", optionalFile, site, notArea},
    {Name::newDays, "new_days", count, site, notArea},
    {Name::feed, "feed", optionalFile, site, notArea},
    {Name::baseUrl, "base_url", url, site, notArea},
    {Name::json, "json", flag, site, notArea},
    {Name::footerText, "footer_text", text, site, notArea},
    {Name::footerLink, "footer_link", boardLink, site, notArea},
    {Name::search, "search", flag, site, notArea},

    // Each area's own.
    {Name::name, "name", areaName, notSite, area},
    {Name::listing, "listing", path, notSite, area},
    {Name::page, "page", fileName, notSite, area},
    {Name::description, "description", text, notSite, area},

    // The site's title and each area's title: neither is a default for the other.
    {Name::title, "title", text, site, area},

    // An area's own, or at the top of the file the default of every area.
    {Name::linkPrefix, "link_prefix", filePrefix, site, area},
    {Name::headerLines, "header_lines", count, site, area},
    {Name::border, "border", count, site, area},
    {Name::background, "background", text, site, area},
    {Name::backText, "back_text", text, site, area},
    {Name::backLink, "back_link", backLink, site, area},
    {Name::linkCase, "link_case", linkCase, site, area},
    {Name::layout, "layout", layout, site, area},
    {Name::dateOrder, "date_order", dateOrder, site, area},
    {Name::charset, "charset", charset, site, area},
    {Name::continuation, "continuation", continuation, site, area},
    {Name::continuationColumn, "continuation_column", count, site, area},
    {Name::files, "files", path, site, area},
    {Name::unlisted, "unlisted", KeyValue::unlisted, site, area},
    {Name::pageFiles, "page_files", count, site, area},
};

// The limits of the count keys: the one table of them, which the site file
// and the command line both read.
struct CountRow {
  Name name;
  CountLimits limits;
};
constexpr CountRow countRows[] = {
    {Name::newDays, {0, maxKeyCount}},
    {Name::headerLines, {0, maxKeyCount}},
    {Name::border, {0, maxKeyCount}},
    {Name::continuationColumn, {0, maxKeyCount}},
    {Name::pageFiles, {0, maxPageFiles}},
};

// Every count key has its limits, and only count keys have.
constexpr bool everyCountHasLimits() {
  for (const SiteKey& key : siteKeys) {
    int rows = 0;
    for (const CountRow& row : countRows) rows += row.name == key.name ? 1 : 0;
    if (rows != (key.value == count ? 1 : 0)) return false;
  }
  return true;
}
static_assert(everyCountHasLimits(), "one row of limits for every count key");

// A name's row is the one at its number, so that every name has its row and
// siteKeyText() finds it at once.
constexpr bool rowsInNameOrder() {
  for (std::size_t at = 0; at < std::size(siteKeys); ++at) {
    if (siteKeys[at].name != static_cast<Name>(at)) return false;
  }
  return true;
}
static_assert(std::size(siteKeys) == static_cast<std::size_t>(Name::count), "a row for every key name");
static_assert(rowsInNameOrder(), "the rows in the order of the key names");

}  // namespace

const SiteKey* findSiteKey(std::string_view key, KeyScope scope) {
  for (const SiteKey& row : siteKeys) {
    if (row.key == key && (scope == KeyScope::site ? row.inSite : row.inArea)) return &row;
  }
  return nullptr;
}

std::string_view siteKeyText(SiteKeyName name) { return siteKeys[static_cast<std::size_t>(name)].key; }

std::span<const SiteKey> siteKeyTable() { return siteKeys; }

std::optional<CountLimits> countLimits(SiteKeyName name) {
  for (const CountRow& row : countRows) {
    if (row.name == name) return row.limits;
  }
  return std::nullopt;
}

std::string countRule(CountLimits limits) {
  std::string rule = "a whole number from ";
  rule.append(std::to_string(limits.least)).append(" to ").append(std::to_string(limits.most));
  return rule;
}

std::optional<long long> countFromText(std::string_view text, CountLimits limits) {
  // More digits than the largest limit has cannot be within it.
  constexpr std::size_t mostDigits = 18;
  if (text.empty() || text.size() > mostDigits) return std::nullopt;
  long long value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value < limits.least || value > limits.most) return std::nullopt;
  return value;
}

}  // namespace dirlume
