#include "render/row_ids.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <string>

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
// The most bytes one byte of a name takes in its id ("_" and two digits).
constexpr std::size_t widestEscape = 3;

// A kept id: the length of its text after rowIdStart in a byte (or
// longLength, then the length in 4 bytes), how often it was met in a byte
// (or manyTimes, the count then kept in `often_`), then the text.
constexpr std::size_t longLength = 0xFF;
constexpr unsigned char manyTimes = 0xFF;
using LongLength = std::uint32_t;
constexpr std::size_t shortHead = 2;
constexpr std::size_t longHead = shortHead + sizeof(LongLength);

// A slot: the place of an id in the low 36 bits (its block, then where in
// the block), its hash's top 28 bits above them. A table of at most 2^28
// slots numbers a slot by those bits alone, so growing it needs no hash made
// again; it holds fewer than 2^28 ids, and the blocks 64 GiB of them.
constexpr unsigned offsetBits = 20;  // 1 MiB
constexpr unsigned blockBits = 16;
constexpr unsigned whereBits = offsetBits + blockBits;
constexpr std::uint64_t whereMask = (std::uint64_t{1} << whereBits) - 1;
constexpr std::uint64_t offsetMask = (std::uint64_t{1} << offsetBits) - 1;
constexpr std::uint64_t tagMask = ~whereMask;
constexpr unsigned tagBits = 64 - whereBits;
constexpr std::size_t mostBlocks = std::size_t{1} << blockBits;

constexpr unsigned firstSlotBits = 10;
// The table grows before more than 3 of 4 slots are taken.
constexpr std::size_t fullQuarters = 3;

// A hash of 64 bits: each word of 8 bytes multiplied in, the whole mixed
// once at the end (splitmix64's mixing).
constexpr std::uint64_t wordFactor = 0x9E3779B97F4A7C15;

std::uint64_t mixed(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9;
  value ^= value >> 27;
  value *= 0x94D049BB133111EB;
  return value ^ (value >> 31);
}

template <typename Word>
Word wordAt(const char* at) {
  Word word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

std::uint64_t takeWord(std::uint64_t hash, std::uint64_t word) {
  const std::uint64_t taken = (hash ^ word) * wordFactor;
  return taken ^ (taken >> 32);
}

// Every byte of the text taken in words: the last word ends where the text
// does (overlapping the one before), and a text shorter than a word in two
// halves that may overlap; the length tells the overlaps apart.
std::uint64_t hashOf(std::string_view text) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::uint64_t hash = size;
  if (size >= sizeof(std::uint64_t)) {
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < size; at += sizeof(std::uint64_t)) {
      hash = takeWord(hash, wordAt<std::uint64_t>(bytes + at));
    }
    return mixed(takeWord(hash, wordAt<std::uint64_t>(bytes + size - sizeof(std::uint64_t))));
  }
  std::uint64_t word = 0;
  if (size >= sizeof(std::uint32_t)) {
    word = wordAt<std::uint32_t>(bytes) | std::uint64_t{wordAt<std::uint32_t>(bytes + size - sizeof(std::uint32_t))}
                                              << 32;
  } else {
    for (std::size_t at = 0; at < size; ++at) word |= std::uint64_t{static_cast<unsigned char>(bytes[at])} << (8 * at);
  }
  return mixed(takeWord(hash, word));
}

// Whether all 8 bytes of the word are kept in an id as they are: each is
// below 128 and, with the bit of case set, a-z, or one of "-.0123456789".
// For each byte below 128, x + (128 - lo) has its top bit set when x >= lo.
bool allKept(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t high = ones * 0x80;
  const auto atLeast = [](std::uint64_t low7, unsigned lo) { return low7 + ones * (0x80 - lo); };
  const std::uint64_t low7 = word & ~high;
  const std::uint64_t folded = low7 | ones * 0x20;  // A-Z as a-z
  const std::uint64_t letter = atLeast(folded, 'a') & ~atLeast(folded, 'z' + 1);
  const std::uint64_t sign = atLeast(low7, '-') & ~atLeast(low7, '9' + 1);
  const std::uint64_t slash = atLeast(low7, '/') & ~atLeast(low7, '/' + 1);
  return ((letter | (sign & ~slash)) & ~word & high) == high;
}

// A kept id's text copied with no call for the length of most names (4 to
// 16 bytes): two words that end where it begins and ends, overlapping.
template <typename Word>
void copyEnds(char* to, std::string_view text) {
  const Word first = wordAt<Word>(text.data());
  const Word last = wordAt<Word>(text.data() + text.size() - sizeof(Word));
  std::memcpy(to, &first, sizeof first);
  std::memcpy(to + text.size() - sizeof last, &last, sizeof last);
}

void copyText(char* to, std::string_view text) {
  if (text.size() >= sizeof(std::uint64_t) && text.size() <= 2 * sizeof(std::uint64_t)) {
    copyEnds<std::uint64_t>(to, text);
  } else if (text.size() >= sizeof(std::uint32_t) && text.size() < sizeof(std::uint64_t)) {
    copyEnds<std::uint32_t>(to, text);
  } else {
    std::memcpy(to, text.data(), text.size());
  }
}

bool wholeInId(const char* name, std::size_t size) {
  constexpr std::size_t word = sizeof(std::uint64_t);
  constexpr std::size_t half = sizeof(std::uint32_t);
  if (size < half) return false;
  if (size < word) {
    return allKept(wordAt<std::uint32_t>(name) | std::uint64_t{wordAt<std::uint32_t>(name + size - half)} << 32);
  }
  for (std::size_t at = 0; at + word < size; at += word) {
    if (!allKept(wordAt<std::uint64_t>(name + at))) return false;
  }
  return allKept(wordAt<std::uint64_t>(name + size - word));
}

}  // namespace

RowIds::RowIds()
    : slots_(std::size_t{1} << firstSlotBits, 0), marks_(slots_.size(), 0), slotBits_(firstSlotBits) {}

const char* RowIds::keptStart(std::uint64_t where) const {
  return blocks_[where >> offsetBits].bytes.get() + (where & offsetMask);
}

RowIds::Kept RowIds::keptAt(std::uint64_t where) {
  char* const kept = blocks_[where >> offsetBits].bytes.get() + (where & offsetMask);
  const auto length = static_cast<unsigned char>(kept[0]);
  if (length != longLength) return {kept + 1, {kept + shortHead, length}};
  return {kept + 1, {kept + longHead, wordAt<LongLength>(kept + shortHead)}};
}

std::uint64_t RowIds::keep(std::string_view text) {
  const bool isLong = text.size() >= longLength;
  if (isLong && text.size() > std::numeric_limits<LongLength>::max()) throw std::bad_alloc();
  const std::size_t size = (isLong ? longHead : shortHead) + text.size();
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().size < size) {
    if (blocks_.size() == mostBlocks) throw std::bad_alloc();
    const std::size_t capacity = size > blockSize ? size : blockSize;
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(capacity), 0, capacity});
  }
  Block& block = blocks_.back();
  char* const kept = block.bytes.get() + block.size;
  kept[1] = 1;
  if (isLong) {
    kept[0] = static_cast<char>(longLength);
    const auto length = static_cast<LongLength>(text.size());
    std::memcpy(kept + shortHead, &length, sizeof length);
  } else {
    kept[0] = static_cast<char>(text.size());
  }
  copyText(kept + size - text.size(), text);
  const std::uint64_t where = (blocks_.size() - 1) << offsetBits | block.size;
  block.size += size;
  return where;
}

// The byte of the hash a taken slot is marked with: never 0, which marks a
// free one. Taken from the tag, so that a slot's mark is known from the
// slot when the table grows.
std::uint8_t RowIds::markOf(std::uint64_t hash) { return static_cast<std::uint8_t>(hash >> whereBits) | 1; }

std::uint64_t RowIds::metAgain(std::uint64_t where, char* count) {
  const auto times = static_cast<unsigned char>(*count);
  if (times < manyTimes - 1) {
    *count = static_cast<char>(times + 1);
    return times + 1;
  }
  if (times == manyTimes - 1) {
    *count = static_cast<char>(manyTimes);
    return often_[where] = manyTimes;
  }
  return ++often_[where];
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
  if (slotBits_ == tagBits) throw std::bad_alloc();
  std::vector<std::uint64_t> oldSlots(slots_.size() * 2, 0);
  std::vector<std::uint8_t> oldMarks(marks_.size() * 2, 0);
  oldSlots.swap(slots_);
  oldMarks.swap(marks_);
  ++slotBits_;
  // In the old order, which is nearly the new one: a slot is numbered by
  // the top bits of its tag.
  for (std::size_t at = 0; at < oldSlots.size(); ++at) {
    if (oldMarks[at] != 0) place(oldSlots[at], oldSlots[at] & tagMask);
  }
}

void RowIds::prepare(std::string_view utf8Name) {
  const char* const name = utf8Name.data();
  const std::size_t size = utf8Name.size();
  id_.assign(rowIdStart);
  // Most names are kept whole: one of 4 bytes or more is told a word of 8
  // at a time (the last one, or the two halves of a shorter name,
  // overlapping), and copied at once.
  // Its hash is taken from the name, not from the bytes of the id just
  // written, which the processor could not yet give back at once.
  if (wholeInId(name, size)) {
    id_.append(name, size);
    hash_ = hashOf(utf8Name);
  } else {
    // Room for every byte escaped, cut to what was made.
    id_.resize(rowIdStart.size() + widestEscape * size);
    char* const start = id_.data();
    char* out = start + rowIdStart.size();
    for (std::size_t at = 0; at < size; ++at) {
      const auto byte = static_cast<unsigned char>(name[at]);
      if (keptInId[byte]) {
        *out++ = name[at];
      } else {
        out[0] = '_';
        out[1] = hexDigits[byte >> nibbleBits];
        out[2] = hexDigits[byte & nibbleMask];
        out += widestEscape;
      }
    }
    id_.resize(static_cast<std::size_t>(out - start));
    hash_ = hashOf(std::string_view(id_).substr(rowIdStart.size()));
  }
  from_ = firstSlot(hash_);
  fromBits_ = slotBits_;
  __builtin_prefetch(&marks_[from_]);
  __builtin_prefetch(&slots_[from_]);
}

std::size_t RowIds::lookFrom(std::size_t from, std::uint64_t hash) {
  const std::uint8_t mark = markOf(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = from;
  for (; marks_[at] != 0; at = (at + 1) & mask) {
    if (marks_[at] == mark && (slots_[at] & tagMask) == (hash & tagMask)) {
      __builtin_prefetch(keptStart(slots_[at] & whereMask));
      break;
    }
  }
  return at;
}

// Looks through the marks up to the first slot that may hold the id, or
// the free slot that ends its run; suffix() goes on from there.
// A table grown since numbers its slots anew: the id is then looked for from
// its first slot again.
std::size_t RowIds::preparedFrom() const { return fromBits_ == slotBits_ ? from_ : firstSlot(hash_); }

void RowIds::look() {
  from_ = lookFrom(preparedFrom(), hash_);
  fromBits_ = slotBits_;
}

std::uint64_t RowIds::find(std::string_view text, std::uint64_t hash, std::size_t from) {
  const std::uint8_t mark = markOf(hash);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = from;
  for (; marks_[at] != 0; at = (at + 1) & mask) {
    if (marks_[at] != mark) continue;
    const std::uint64_t slot = slots_[at];
    if ((slot & tagMask) != (hash & tagMask)) continue;
    const Kept kept = keptAt(slot & whereMask);
    if (kept.text != text) continue;
    return metAgain(slot & whereMask, kept.count);
  }
  // New: kept in the free slot that ended the look, unless the table grows.
  const std::uint64_t slot = (hash & tagMask) | keep(text);
  if ((kept_ + 1) * 4 > slots_.size() * fullQuarters) {
    grow();
    place(slot, hash);
  } else {
    marks_[at] = mark;
    slots_[at] = slot;
  }
  ++kept_;
  return 1;
}

namespace {
// "~" and the count of a name met again; gives the end.
char* putSuffix(char* out, std::uint64_t times) {
  *out++ = '~';
  return std::to_chars(out, out + RowIds::mostSuffix - 1, times).ptr;
}
}  // namespace

std::string_view RowIds::suffix() {
  const std::size_t base = id_.size();
  const std::uint64_t times = find(std::string_view(id_).substr(rowIdStart.size()), hash_, preparedFrom());
  if (times == 1) return {};
  std::array<char, mostSuffix> digits{};
  const char* const end = putSuffix(digits.data(), times);
  id_.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
  return std::string_view(id_).substr(base);
}

void RowIds::hold() {
  Held& held = held_.emplace_back();
  held.hash = hash_;
  held.from = from_;
  held.slotBits = slotBits_;
  held.textAt = static_cast<std::uint32_t>(heldText_.size());
  held.textSize = static_cast<std::uint32_t>(id_.size() - rowIdStart.size());
  heldText_.append(id_, rowIdStart.size());
}

// First every held id's look, so that the kept ids of the names met again
// are fetched together, then each one found or kept in turn. A table grown
// meanwhile numbers its slots anew: a later id is then looked for from its
// first slot again.
void RowIds::settleHeld() {
  for (Held& held : held_) {
    held.from = lookFrom(held.slotBits == slotBits_ ? held.from : firstSlot(held.hash), held.hash);
    held.slotBits = slotBits_;
  }
  for (Held& held : held_) {
    const std::size_t from = held.slotBits == slotBits_ ? held.from : firstSlot(held.hash);
    const std::uint64_t times = find({heldText_.data() + held.textAt, held.textSize}, held.hash, from);
    held.suffixSize =
        times == 1 ? 0 : static_cast<std::uint8_t>(putSuffix(held.suffix, times) - held.suffix);
  }
}

}  // namespace dirlume
