/*
 * Looks page formats up by name and lists the names, both from one table, so a row added there
 * reaches both.
 */
#include "site/page_formats.h"

namespace dirlume {
namespace {

struct FormatName {
  std::string_view name;
  PageFormat format;
};

// A new format is one more row.
constexpr FormatName formatNames[] = {
    {"classic", PageFormat::classic},
};

}  // namespace

std::optional<PageFormat> pageFormatNamed(std::string_view name) {
  for (const FormatName& row : formatNames) {
    if (row.name == name) return row.format;
  }
  return std::nullopt;
}

std::string knownPageFormats() {
  std::string list;
  for (const FormatName& row : formatNames) {
    // The comma goes before each name but the first, so a single row gives no comma.
    if (!list.empty()) list += ", ";
    list += '"';
    list += row.name;
    list += '"';
  }
  return list;
}

}  // namespace dirlume
