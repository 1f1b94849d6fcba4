#include "render/search/search_prepared.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "render/search/search_words.h"

namespace dirlume {
namespace {

constexpr unsigned digitBits = 5;
constexpr std::uint32_t lastDigit = (1U << digitBits) - 1;
static_assert(mostSearchDigits * digitBits >= sizeof(std::uint32_t) * CHAR_BIT);

// The area's words as they are split: an open table of the words met so
// far, each with the last row it was met in, so that a word met again in
// the same file is known at once.
class AreaWords final : public SearchWordSplitter {
 public:
  explicit AreaWords(PreparedSearchArea& area) : area_(area) {}

  void file(std::uint32_t row, std::string_view name, std::string_view description) {
    row_ = row;
    inName_ = true;
    split(name);
    inName_ = false;
    split(description);
  }

  // Codes each word's rows, followed from its first along their links.
  void finish() {
    // Room for the most digits of every row, given back at the end.
    area_.postings.resize(links_.size() * mostSearchDigits);
    area_.postingEnds.reserve(firstLinks_.size());
    char* const begin = area_.postings.data();
    char* out = begin;
    for (const std::uint32_t first : firstLinks_) {
      for (std::uint32_t at = first; at != noLink; at = links_[at].next) out = putSearchNumber(out, links_[at].value);
      area_.postingEnds.push_back(static_cast<std::uint32_t>(out - begin));
    }
    area_.postings.resize(static_cast<std::size_t>(out - begin));
    area_.postings.shrink_to_fit();
  }

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t number = 0;  // the word's number plus one; 0 for none
  };
  // One of a word's rows as its shard holds it (the rows since the one
  // before, times two, plus one in the name), and where the word's next is.
  struct Link {
    std::uint32_t value = 0;
    std::uint32_t next = 0;
  };
  static constexpr std::uint32_t noLink = UINT32_MAX;

  void link(std::uint32_t value) { links_.push_back({value, noLink}); }

  void take(std::string_view word, std::uint32_t hash) override {
    if ((lastRows_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t value = inName_ ? 1 : 0;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.number == 0) {
        area_.words.append(word);
        area_.wordEnds.push_back(static_cast<std::uint32_t>(area_.words.size()));
        lastRows_.push_back(row_);
        firstLinks_.push_back(static_cast<std::uint32_t>(links_.size()));
        lastLinks_.push_back(static_cast<std::uint32_t>(links_.size()));
        link(row_ * 2 + value);
        slot = {hash, static_cast<std::uint32_t>(lastRows_.size())};
        return;
      }
      if (slot.hash != hash || area_.word(slot.number - 1) != word) continue;
      std::uint32_t& last = lastRows_[slot.number - 1];
      if (last == row_) return;
      std::uint32_t& lastLink = lastLinks_[slot.number - 1];
      links_[lastLink].next = static_cast<std::uint32_t>(links_.size());
      lastLink = static_cast<std::uint32_t>(links_.size());
      link((row_ - last) * 2 + value);
      last = row_;
      return;
    }
  }

  void grow() {
    constexpr std::size_t firstSize = 256;
    std::vector<Slot> slots(std::max(firstSize, slots_.size() * 2));
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.number == 0) continue;
      std::size_t at = slot.hash & mask;
      while (slots[at].number != 0) at = (at + 1) & mask;
      slots[at] = slot;
    }
    slots_ = std::move(slots);
  }

  PreparedSearchArea& area_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> lastRows_;
  // Each word's rows as numbers, linked, and where its first and last are.
  std::vector<Link> links_;
  std::vector<std::uint32_t> firstLinks_;
  std::vector<std::uint32_t> lastLinks_;
  std::uint32_t row_ = 0;
  bool inName_ = false;
};

}  // namespace

char* putSearchNumber(char* out, std::uint32_t value) {
  while (value > lastDigit) {
    *out++ = searchDigits[(lastDigit + 1) + (value & lastDigit)];
    value >>= digitBits;
  }
  *out++ = searchDigits[value];
  return out;
}

void appendSearchNumber(std::string& out, std::uint32_t value) {
  char digits[mostSearchDigits];
  out.append(digits, putSearchNumber(digits, value));
}

PreparedSearchArea prepareSearchArea(SearchArea area) {
  PreparedSearchArea prepared{area.name, area.title, area.page, area.files, searchColumnsOf(area), area.pageFiles};
  AreaWords words(prepared);
  const std::string_view texts = area.texts;
  std::size_t from = 0;
  for (std::size_t file = 0; file < area.files && 2 * file + 1 < area.textEnds.size(); ++file) {
    const std::size_t nameEnd = std::min(area.textEnds[2 * file], texts.size());
    const std::size_t nameFrom = std::min(from, nameEnd);
    const std::size_t end = std::min(area.textEnds[2 * file + 1], texts.size());
    const std::size_t descriptionFrom = std::min(nameEnd, end);
    words.file(static_cast<std::uint32_t>(file), texts.substr(nameFrom, nameEnd - nameFrom),
               texts.substr(descriptionFrom, end - descriptionFrom));
    from = end;
  }
  words.finish();
  return prepared;
}

}  // namespace dirlume
