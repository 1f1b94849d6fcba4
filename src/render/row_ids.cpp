#include "render/row_ids.h"

namespace dirlume {
namespace {

bool keptInId(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.';
}

constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr unsigned nibbleBits = 4;
constexpr unsigned nibbleMask = 0xF;

}  // namespace

std::string RowIds::next(std::string_view utf8Name) {
  std::string id(rowIdStart);
  for (const char c : utf8Name) {
    const auto byte = static_cast<unsigned char>(c);
    if (keptInId(byte)) {
      id += c;
    } else {
      id += '_';
      id += hexDigits[byte >> nibbleBits];
      id += hexDigits[byte & nibbleMask];
    }
  }
  const int times = ++seen_[id];
  if (times > 1) id.append(1, '~').append(std::to_string(times));
  return id;
}

}  // namespace dirlume
