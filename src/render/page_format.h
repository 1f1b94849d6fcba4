// The page formats and their names, as the command line and the site file
// spell them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

enum class PageFormat {
  classic,  // the old layout, byte for byte
  modern,   // HTML5 in UTF-8: the banner, colours, sorting and a filter
};

struct PageFormatName {
  PageFormat format;
  std::string_view name;
};

inline constexpr std::array<PageFormatName, 2> pageFormatNames = {{
    {PageFormat::classic, "classic"},
    {PageFormat::modern, "modern"},
}};

inline std::optional<PageFormat> pageFormatNamed(std::string_view name) {
  for (const PageFormatName& entry : pageFormatNames) {
    if (entry.name == name) return entry.format;
  }
  return std::nullopt;
}

inline std::string_view nameOf(PageFormat format) {
  for (const PageFormatName& entry : pageFormatNames) {
    if (entry.format == format) return entry.name;
  }
  return {};
}

// "\"classic\", \"modern\" ...": for messages that list the choices.
inline std::string pageFormatChoices() {
  std::string choices;
  for (const PageFormatName& entry : pageFormatNames) {
    if (!choices.empty()) choices += ", ";
    choices.append(1, '"').append(entry.name).append(1, '"');
  }
  return choices;
}

}  // namespace dirlume
