// The checked values of one table of the site file: the top of the file or
// one [[area]] table.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <toml++/toml.h>

#include "site/site_file.h"
#include "site/site_keys.h"

namespace dirlume {

struct Setting {
  std::string text;   // a whole number as its decimal digits; empty for the area tables
  SourcePlace place;  // where the value stands
  bool off = false;   // false was given where a file may be left out
};

// By key; a key the table does not hold is absent.
using Settings = std::map<SiteKeyName, Setting>;

// Every value of `table` checked against its key in file order, so that the
// first mistake in the file is the one raised.
Settings readSettings(const toml::table& table, KeyScope scope, const std::filesystem::path& file);

}  // namespace dirlume
