/*
 * Tests names and texts byte by byte and quotes values for messages, with one notion of a control
 * byte shared by the checks and the escaping.
 */
#include "site/site_names.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace dirlume {
namespace {

constexpr unsigned char firstPrintableByte = 32;
constexpr unsigned char deleteByte = 127;

// The cast matters where char is signed: without it a UTF-8 byte from 0x80 up would be negative
// and pass for a control byte.
bool isControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < firstPrintableByte || byte == deleteByte;
}

bool isAreaNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

bool hasControlByte(std::string_view text) { return std::ranges::any_of(text, isControlByte); }

bool isAreaName(std::string_view name) {
  return !name.empty() && name.size() <= maxAreaNameLength && std::ranges::all_of(name, isAreaNameCharacter);
}

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string_view::npos &&
         !hasControlByte(name);
}

std::string quotedText(std::string_view text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      result += '\\';
      result += c;
    } else if (isControlByte(c)) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      result += escape.data();
    } else {
      result += c;
    }
  }
  result += '"';
  return result;
}

}  // namespace dirlume
