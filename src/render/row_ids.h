// The permalink of a file: the id of its row on the modern page, made from
// the file's name so that it stays the same from build to build while the
// name does, and unique within its page. The JSON lists and the board's
// search link to the same ids.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace dirlume {

// What every row id begins with.
inline constexpr std::string_view rowIdStart = "f-";

// Gives each file of one listing its id, in listing order: "f-" and the
// name's UTF-8 bytes, A-Z a-z 0-9 "-" and "." as they are and every other
// byte as "_" and two hex digits ("_20" for a blank), so that the id needs
// no encoding in an address; a name met again gets "~2", "~3" ... after it,
// which no name's own id can end with.
class RowIds {
 public:
  std::string next(std::string_view utf8Name);

 private:
  std::unordered_map<std::string, int> seen_;  // id of the name: how often met
};

}  // namespace dirlume
