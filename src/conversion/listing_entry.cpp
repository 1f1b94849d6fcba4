#include "conversion/listing_entry.h"

namespace dirlume {
namespace {

// The bytes of the column range starting at 1-based `column`, at most
// `width` of them; empty when the line ends before the column.
std::string_view columns(std::string_view line, std::size_t column, std::size_t width) {
  if (line.size() < column) return {};
  return line.substr(column - 1, width);
}

void takeField(std::string& field, std::string_view bytes) {
  field.assign(bytes);
  replaceAngleBrackets(field);
}

}  // namespace

void replaceAngleBrackets(std::string& text) {
  for (char& byte : text) {
    if (byte == '<') {
      byte = '(';
    } else if (byte == '>') {
      byte = ')';
    }
  }
}

void splitListingLine(std::string_view line, ListingEntry& entry) {
  std::string_view name = columns(line, 1, 12);
  std::size_t first = name.find_first_not_of(' ');
  name = first == std::string_view::npos ? std::string_view{} : name.substr(first, name.find_last_not_of(' ') - first + 1);
  takeField(entry.name, name);
  for (char& byte : entry.name) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  takeField(entry.size, columns(line, 14, 8));
  takeField(entry.date, columns(line, 24, 8));
  takeField(entry.description, columns(line, 33, std::string_view::npos));
}

}  // namespace dirlume
