#include "render/row_ids.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

namespace dirlume {
namespace {

// The bytes an id keeps as they are.
constexpr std::array<bool, 256> keptInId = [] {
  std::array<bool, 256> kept{};
  for (std::size_t byte = 0; byte < kept.size(); ++byte) {
    kept[byte] = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                 byte == '-' || byte == '.';
  }
  return kept;
}();

constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr unsigned nibbleBits = 4;
constexpr unsigned nibbleMask = 0xF;

// A kept id: its length, how often it was met, then its bytes, from a
// place that is a multiple of 4.
using KeptLength = std::uint32_t;
using KeptCount = std::uint32_t;
constexpr std::size_t keptHead = sizeof(KeptLength) + sizeof(KeptCount);
constexpr std::size_t keptAlign = 4;

// A slot: the place of an id in the low 32 bits (its block, then where in
// the block in fours), its hash's top 32 bits above them. The blocks hold
// at most 16 GiB of ids, fewer than 2^31 of them, so the tag always has as
// many bits as the number of a slot: growing the table needs no hash made
// again.
constexpr unsigned offsetBits = 18;  // 1 MiB in fours
constexpr unsigned blockBits = 14;
constexpr unsigned whereBits = offsetBits + blockBits;
constexpr std::uint64_t whereMask = (std::uint64_t{1} << whereBits) - 1;
constexpr std::uint64_t offsetMask = (std::uint64_t{1} << offsetBits) - 1;
constexpr std::uint64_t tagMask = ~whereMask;
constexpr unsigned tagBits = 64 - whereBits;
// One fewer than the bits could number, so that a place plus one fits.
constexpr std::size_t mostBlocks = (std::size_t{1} << blockBits) - 1;

constexpr unsigned firstSlotBits = 10;
// The table grows before more than 5 of 8 slots are taken.
constexpr std::size_t fullEighths = 5;

// A hash of 64 bits, 8 bytes at a time (splitmix64's mixing).
std::uint64_t mixed(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9;
  value ^= value >> 27;
  value *= 0x94D049BB133111EB;
  return value ^ (value >> 31);
}

std::uint64_t hashOf(std::string_view id) {
  std::uint64_t hash = id.size();
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= id.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, id.data() + at, sizeof word);
    hash = mixed(hash ^ word);
  }
  std::uint64_t rest = 0;
  for (unsigned shift = 0; at < id.size(); ++at, shift += 8) {
    rest |= std::uint64_t{static_cast<unsigned char>(id[at])} << shift;
  }
  return mixed(hash ^ rest ^ 0x9E3779B97F4A7C15);
}

}  // namespace

RowIds::RowIds()
    : slots_(std::size_t{1} << firstSlotBits, 0), marks_(slots_.size(), 0), slotBits_(firstSlotBits) {}

// The byte of the hash a taken slot is marked with: never 0, which marks a
// free one. Taken from the tag, so that a slot's mark is known from the
// slot when the table grows.
std::uint8_t RowIds::markOf(std::uint64_t hash) {
  constexpr unsigned markShift = 64 - tagBits;
  return static_cast<std::uint8_t>(hash >> markShift) | 1;
}

const char* RowIds::keptAt(std::uint64_t slot) const {
  const std::uint64_t where = (slot & whereMask) - 1;
  return blocks_[where >> offsetBits].bytes.get() + (where & offsetMask) * keptAlign;
}

std::string_view RowIds::keptId(std::uint64_t slot) const {
  const char* kept = keptAt(slot);
  KeptLength length = 0;
  std::memcpy(&length, kept, sizeof length);
  return {kept + keptHead, length};
}

char* RowIds::countOf(std::uint64_t slot) { return const_cast<char*>(keptAt(slot)) + sizeof(KeptLength); }

std::uint64_t RowIds::keep(std::string_view id) {
  if (id.size() > std::numeric_limits<KeptLength>::max()) throw std::bad_alloc();
  const std::size_t size = (keptHead + id.size() + keptAlign - 1) / keptAlign * keptAlign;
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < size) {
    if (blocks_.size() == mostBlocks) throw std::bad_alloc();
    const std::size_t capacity = size > blockSize ? size : blockSize;
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
  }
  Block& block = blocks_.back();
  char* kept = block.bytes.get() + block.size;
  const auto length = static_cast<KeptLength>(id.size());
  const KeptCount count = 1;
  std::memcpy(kept, &length, sizeof length);
  std::memcpy(kept + sizeof length, &count, sizeof count);
  std::memcpy(kept + keptHead, id.data(), id.size());
  const std::uint64_t where = ((blocks_.size() - 1) << offsetBits | block.size / keptAlign) + 1;
  block.size += size;
  return where;
}

std::size_t RowIds::firstSlot(std::uint64_t hash) const { return static_cast<std::size_t>(hash >> (64 - slotBits_)); }

void RowIds::place(std::uint64_t slot, std::uint64_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = firstSlot(hash);
  while (marks_[at] != 0) at = (at + 1) & mask;
  marks_[at] = markOf(hash);
  slots_[at] = slot;
}

void RowIds::grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2, 0);
  old.swap(slots_);
  marks_.assign(slots_.size(), 0);
  ++slotBits_;
  for (const std::uint64_t slot : old) {
    if (slot != 0) place(slot, slot & tagMask);
  }
}

void RowIds::prepare(std::string_view utf8Name) {
  // The bytes kept as they are up to the first that is not, in one copy.
  std::size_t kept = 0;
  while (kept < utf8Name.size() && keptInId[static_cast<unsigned char>(utf8Name[kept])]) ++kept;
  id_.assign(rowIdStart);
  id_.append(utf8Name.data(), kept);
  for (const char c : utf8Name.substr(kept)) {
    const auto byte = static_cast<unsigned char>(c);
    if (keptInId[byte]) {
      id_ += c;
    } else {
      const std::array<char, 3> escaped{'_', hexDigits[byte >> nibbleBits], hexDigits[byte & nibbleMask]};
      id_.append(escaped.data(), escaped.size());
    }
  }
  hash_ = hashOf(id_);
  const std::size_t first = firstSlot(hash_);
  __builtin_prefetch(&marks_[first]);
  __builtin_prefetch(&slots_[first]);
}

std::string_view RowIds::suffix() {
  const std::size_t base = id_.size();
  const std::uint64_t hash = hash_;
  const std::size_t mask = slots_.size() - 1;
  const std::uint8_t mark = markOf(hash);
  for (std::size_t at = firstSlot(hash); marks_[at] != 0; at = (at + 1) & mask) {
    if (marks_[at] != mark) continue;
    const std::uint64_t slot = slots_[at];
    if ((slot & tagMask) != (hash & tagMask) || keptId(slot) != id_) continue;
    char* const kept = countOf(slot);
    KeptCount times = 0;
    std::memcpy(&times, kept, sizeof times);
    ++times;
    std::memcpy(kept, &times, sizeof times);
    std::array<char, 24> digits{};
    digits[0] = '~';
    const char* end = std::to_chars(digits.data() + 1, digits.data() + digits.size(), times).ptr;
    id_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
    return std::string_view(id_).substr(base);
  }
  if ((kept_ + 1) * 8 > slots_.size() * fullEighths) grow();
  place(keep(id_) | (hash & tagMask), hash);
  ++kept_;
  return {};
}

}  // namespace dirlume
