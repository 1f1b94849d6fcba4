// Lines of a listing in the PCBoard layout, for fixtures that must put each
// field in its columns.
#pragma once

#include <string>

namespace dirlume {

// Name in columns 1-12, the size right-aligned in 14-21, the date in 24-31
// and the description from 33 on.
inline std::string fileLine(std::string name, std::string size, std::string date, const std::string& description) {
  name.resize(12, ' ');
  size.insert(0, size.size() < 8 ? 8 - size.size() : 0, ' ');
  date.resize(8, ' ');
  return name + " " + size + "  " + date + " " + description;
}

// A secondary description line as PCBoard writes it: a "|" in column 32.
inline std::string secondaryLine(const std::string& text) { return std::string(31, ' ') + "|" + text; }

}  // namespace dirlume
