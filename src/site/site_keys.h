// The keys a site file may hold, where each may stand and what its value
// must be: one table, and the names by which the reader looks the keys up.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dirlume {

// Every key, in the order of the table's rows.
enum class SiteKeyName : std::size_t {
  // The site's own.
  output,
  format,
  language,
  index,
  area,
  newPage,
  newDays,
  feed,
  baseUrl,
  json,
  footerText,
  footerLink,
  search,
  // Each area's own.
  name,
  listing,
  page,
  description,
  // The site's title and each area's.
  title,
  // An area's own, or at the top of the file every area's default.
  linkPrefix,
  headerLines,
  border,
  background,
  backText,
  backLink,
  linkCase,
  layout,
  dateOrder,
  charset,
  continuation,
  continuationColumn,
  files,
  unlisted,
  pageFiles,

  count  // how many there are; not a key
};

// What a key's value must be.
enum class KeyValue {
  text,       // any string without a character a page may not hold (text/page_characters.h)
  path,       // a string naming a file or folder: not empty, no control bytes
  fileName,   // a string that isPlainFileName accepts
  areaName,   // a string that isAreaName accepts
  count,      // a whole number from 0 to maxKeyCount
  format,     // a string naming one of the page formats
  language,   // a string that isLanguageTag accepts
  linkCase,   // a string naming one of the link cases
  layout,     // a string naming one of the listing layouts, or "auto"
  dateOrder,  // a string naming one of the date orders, or "auto"
  charset,    // a string naming one of the charsets
  continuation,  // a string naming one of the FILES.BBS continuation marks
  unlisted,   // a string naming what becomes of the files no listing names
  areaTables, // an array of tables, one per area
  optionalFile,  // a plain file name, or false for none
  url,        // an http or https address with a host
  filePrefix, // a text that isAllowedLinkTarget accepts as a file prefix
  backLink,   // a text that isAllowedLinkTarget accepts as a link back
  boardLink,  // a text that isAllowedLinkTarget accepts as the board's own address
  flag,       // true or false
};

// Where a key may stand.
enum class KeyScope { site, area };

struct SiteKey {
  SiteKeyName name;
  std::string_view key;  // as the site file spells it
  KeyValue value;
  bool inSite;  // at the top of the file
  bool inArea;  // in an [[area]] table; at the top it is then every area's default
};

// The largest header line count, border width or number of days.
inline constexpr long long maxKeyCount = 32767;

// The whole numbers a count key takes. The command line holds the options
// that stand for these keys to the same limits.
struct CountLimits {
  long long least = 0;
  long long most = 0;
};

// The most files on a modern page that page_files may set.
inline constexpr long long maxPageFiles = 1000000;

// The limits of a key whose value is a count; nothing for any other key.
std::optional<CountLimits> countLimits(SiteKeyName name);

// "a whole number from 0 to 32767": what a value within `limits` is.
std::string countRule(CountLimits limits);

// The number `text` writes in decimal digits alone, when it lies within
// `limits`; nothing otherwise (a sign, blanks, other digits, too large).
std::optional<long long> countFromText(std::string_view text, CountLimits limits);

// The key called `key` if it may stand in `scope`, otherwise nullptr.
const SiteKey* findSiteKey(std::string_view key, KeyScope scope);

// The key as the site file spells it: "link_prefix" for linkPrefix.
std::string_view siteKeyText(SiteKeyName name);

// Every key, in the table's order.
std::span<const SiteKey> siteKeyTable();

}  // namespace dirlume
