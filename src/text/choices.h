// The names a setting may take, listed for a message: "\"lower\", \"as-is\""
// where a site file's value is refused, "a, b or c" in a sentence.
#pragma once

#include <string>
#include <vector>

namespace dirlume {

inline std::string quotedChoices(const std::vector<std::string>& names) {
  std::string choices;
  for (const std::string& name : names) {
    if (!choices.empty()) choices += ", ";
    choices.append(1, '"').append(name).append(1, '"');
  }
  return choices;
}

inline std::string spokenChoices(const std::vector<std::string>& names) {
  std::string choices;
  for (std::size_t at = 0; at < names.size(); ++at) {
    if (at > 0) choices += at + 1 == names.size() ? " or " : ", ";
    choices += names[at];
  }
  return choices;
}

}  // namespace dirlume
