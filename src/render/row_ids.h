// The permalink of a file: the id of its row on the modern page, made from
// the file's name so that it stays the same from build to build while the
// name does, and unique within its page. The JSON lists and the board's
// search link to the same ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace dirlume {

// What every row id begins with.
inline constexpr std::string_view rowIdStart = "f-";

// Gives each file of one listing its id, in listing order: "f-" and the
// name's UTF-8 bytes, A-Z a-z 0-9 "-" and "." as they are and every other
// byte as "_" and two hex digits ("_20" for a blank), so that the id needs
// no encoding in an address; a name met again gets "~2", "~3" ... after it,
// which no name's own id can end with.
//
// Every id of the listing is kept, so that a name met again is known: the
// text after "f-" once, with its length and how often it was met (2 bytes
// more), packed in blocks of memory, and found through an open table of 9
// bytes a slot, at most 3 in 4 taken.
class RowIds {
 public:
  RowIds();
  // The id of the next file; it stays as it is until the next call.
  const std::string& next(std::string_view utf8Name) {
    prepare(utf8Name);
    suffix();
    return id_;
  }

  // The same in two steps, so that a page can write more while the table is
  // fetched from memory: prepare() makes the id as if the name were new
  // (base) and starts fetching its slot; suffix() then looks it up and
  // gives what follows the base for a name met again ("~2" ...), or nothing.
  // id() is the base after prepare(), the whole id after suffix().
  // look(), between the two and once the slot has come, starts fetching
  // the kept id a name met again is compared with, if there is one.
  void prepare(std::string_view utf8Name);
  const std::string& id() const { return id_; }
  void look();
  std::string_view suffix();

  // Or many prepared ids made whole together, so that their fetches from
  // memory overlap: hold() keeps the prepared id (up to heldLimit of them),
  // settleHeld() makes every held id whole in the order held, and
  // heldSuffix(n) then gives what the n-th adds to its base, until
  // dropHeld() lets them go.
  static constexpr std::size_t heldLimit = 64;
  // The most a suffix takes: "~" and a count's digits.
  static constexpr std::size_t mostSuffix = 21;
  void hold();
  std::size_t held() const { return held_.size(); }
  void settleHeld();
  std::string_view heldSuffix(std::size_t n) const { return {held_[n].suffix, held_[n].suffixSize}; }
  void dropHeld() {
    held_.clear();
    heldText_.clear();
  }

 private:
  // Where the kept ids are: blocks of `blockSize` (one of its own for a
  // longer id), each id its length, its count and its bytes, one after
  // the other.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;  // used
    std::size_t capacity = 0;
  };
  static constexpr std::size_t blockSize = std::size_t{1} << 20;

  // The kept id at a place (a block and where in it).
  struct Kept {
    char* count;  // its count's byte
    std::string_view text;
  };
  Kept keptAt(std::uint64_t where);
  const char* keptStart(std::uint64_t where) const;
  // Keeps the text of `id` after its start, met once; gives its place.
  std::uint64_t keep(std::string_view text);
  // How often the id at `where` was met, one more time now.
  std::uint64_t metAgain(std::uint64_t where, char* count);
  std::size_t firstSlot(std::uint64_t hash) const;
  static std::uint8_t markOf(std::uint64_t hash);
  void place(std::uint64_t slot, std::uint64_t hash);
  void grow();
  // Looks through the marks from `from` to the first slot that may hold the
  // id of `hash`, or the free slot that ends its run; fetches its kept id.
  std::size_t lookFrom(std::size_t from, std::uint64_t hash);
  // Finds the id's text from slot `from` on, or keeps it; gives how often
  // it was met, 1 for a new one.
  std::uint64_t find(std::string_view text, std::uint64_t hash, std::size_t from);
  std::size_t preparedFrom() const;

  // A held id: its text among heldText_, and what its look found.
  struct Held {
    std::uint64_t hash = 0;
    std::size_t from = 0;
    unsigned slotBits = 0;  // of the table `from` is a slot of
    std::uint32_t textAt = 0;
    std::uint32_t textSize = 0;
    std::uint8_t suffixSize = 0;
    char suffix[mostSuffix] = {};
  };
  std::vector<Held> held_;
  std::string heldText_;

  std::string id_;  // the last id given
  std::uint64_t hash_ = 0;  // of the prepared id
  std::size_t from_ = 0;    // the first slot of the prepared id not yet looked at
  unsigned fromBits_ = 0;   // the table's slotBits_ when from_ was found
  std::vector<Block> blocks_;
  // The place of each kept id (bits 0-35: its block, then where in the
  // block) with the top 28 bits of its hash above it; an id is first looked
  // for at the slot its hash's top bits number.
  std::vector<std::uint64_t> slots_;
  // A byte of each slot's hash, 0 for a free slot: the table looked through,
  // eight times smaller than the slots, which are read only where it matches.
  std::vector<std::uint8_t> marks_;
  unsigned slotBits_;     // slots_ has 2 to this power
  std::size_t kept_ = 0;  // ids in the table
  // The counts of the ids met more often than a count's byte holds.
  std::unordered_map<std::uint64_t, std::uint64_t> often_;
};

}  // namespace dirlume
