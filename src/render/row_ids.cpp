#include "render/row_ids.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace dirlume {
namespace {

// Whether a byte stands in an id as it is.
constexpr std::array<bool, 256> keptBytes = [] {
  std::array<bool, 256> kept{};
  for (int byte = 0; byte < 256; ++byte) {
    kept[static_cast<std::size_t>(byte)] = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.';
  }
  return kept;
}();

// Ends each id in the buffer of those met: no id holds it.
constexpr char metEnd = '\0';

constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr unsigned nibbleBits = 4;
constexpr unsigned nibbleMask = 0xF;
// The most bytes a name's byte takes in its id: "_" and two hex digits.
constexpr std::size_t longestByteInId = 3;
// "~" and the count of a name met again.
constexpr std::size_t longestSuffix = 1 + std::numeric_limits<std::uint32_t>::digits10 + 1;
// The table's first size, and how full it may get: taken * fullDenominator
// <= slots * fullNumerator.
constexpr std::size_t firstSlots = 64;
constexpr std::size_t fullNumerator = 1;
constexpr std::size_t fullDenominator = 2;
// The hash's odd multiplier (2^64 over the golden ratio), and how far its
// high bits are shifted down onto the low ones.
constexpr std::uint64_t hashMultiplier = 0x9E3779B97F4A7C15;
constexpr unsigned hashFold = 32;

}  // namespace

// Eight bytes at a time, each word mixed in by a multiplication, the high
// bits folded into the low ones that pick the slot.
std::uint64_t rowIdHash(std::string_view id) {
  std::uint64_t hash = id.size() * hashMultiplier;
  std::size_t at = 0;
  for (; id.size() - at >= sizeof(std::uint64_t); at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, id.data() + at, sizeof word);
    hash = (hash ^ word) * hashMultiplier;
    hash ^= hash >> hashFold;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, id.data() + at, id.size() - at);
  hash = (hash ^ rest) * hashMultiplier;
  return hash ^ (hash >> hashFold);
}

std::string_view RowIds::next(std::string_view utf8Name) {
  const std::size_t room = rowIdStart.size() + longestByteInId * utf8Name.size() + longestSuffix;
  if (id_.size() < room) id_.resize(room);
  char* const start = id_.data();
  char* out = start;
  for (const char c : rowIdStart) *out++ = c;
  for (const char c : utf8Name) {
    const auto byte = static_cast<unsigned char>(c);
    if (keptBytes[byte]) {
      *out++ = c;
    } else {
      *out++ = '_';
      *out++ = hexDigits[byte >> nibbleBits];
      *out++ = hexDigits[byte & nibbleMask];
    }
  }
  const std::uint32_t times = meet({start + rowIdStart.size(), static_cast<std::size_t>(out - start) - rowIdStart.size()});
  if (times > 1) {
    *out++ = '~';
    out = std::to_chars(out, start + room, times).ptr;
  }
  return {start, static_cast<std::size_t>(out - start)};
}

std::uint32_t RowIds::meet(std::string_view id) {
  if ((used_ + 1) * fullDenominator > slots_.size() * fullNumerator) growTable();
  const auto hash = static_cast<std::uint32_t>(hash_(id));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.times == 0) {
      slot = {met_.size(), hash, 1};
      met_.append(id).push_back(metEnd);
      ++used_;
      return 1;
    }
    // The id met there, up to its end: the same when its bytes and length are.
    if (slot.hash == hash && met_.size() - slot.start > id.size() && met_[slot.start + id.size()] == metEnd &&
        std::memcmp(met_.data() + slot.start, id.data(), id.size()) == 0) {
      return ++slot.times;
    }
  }
}

void RowIds::growTable() {
  std::vector<Slot> old(std::max(firstSlots, slots_.size() * 2));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.times == 0) continue;
    std::size_t at = slot.hash & mask;
    while (slots_[at].times != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace dirlume
