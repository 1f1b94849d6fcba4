// LinkCase: whether the file names in a modern page's links are lower-cased,
// and the names the command line and the site file give the choices.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/choices.h"

namespace dirlume {

enum class LinkCase {
  lower,  // A to Z lower-cased, as the classic page writes every name
  asIs,   // the name as the listing spells it, for servers that tell case apart
};

struct LinkCaseName {
  LinkCase linkCase;
  std::string_view name;
};

inline constexpr std::array<LinkCaseName, 2> linkCaseNames = {{
    {LinkCase::lower, "lower"},
    {LinkCase::asIs, "as-is"},
}};

inline std::optional<LinkCase> linkCaseNamed(std::string_view name) {
  for (const LinkCaseName& entry : linkCaseNames) {
    if (entry.name == name) return entry.linkCase;
  }
  return std::nullopt;
}

inline std::string_view nameOf(LinkCase linkCase) {
  for (const LinkCaseName& entry : linkCaseNames) {
    if (entry.linkCase == linkCase) return entry.name;
  }
  return {};
}

// "\"lower\", \"as-is\"": for messages that list the choices.
inline std::string linkCaseChoices() {
  std::vector<std::string> names;
  for (const LinkCaseName& entry : linkCaseNames) names.emplace_back(entry.name);
  return quotedChoices(names);
}

}  // namespace dirlume
