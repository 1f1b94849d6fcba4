// The permalink of a file: the id of its row on the modern page, made from
// the file's name so that it stays the same from build to build while the
// name does, and unique within its page. The JSON lists and the board's
// search link to the same ids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dirlume {

// What every row id begins with.
inline constexpr std::string_view rowIdStart = "f-";

// The hash the ids met so far are found by.
using RowIdHash = std::uint64_t (*)(std::string_view id);
std::uint64_t rowIdHash(std::string_view id);

// Gives each file of one listing its id, in listing order: "f-" and the
// name's UTF-8 bytes, A-Z a-z 0-9 "-" and "." as they are and every other
// byte as "_" and two hex digits ("_20" for a blank), so that the id needs
// no encoding in an address; a name met again gets "~2", "~3" ... after it,
// which no name's own id can end with.
//
// The ids met are kept one after another in one buffer, each ended by a
// byte no id holds, and found through a flat table of their hashes, so that
// a file costs no allocation of its own; two ids of the same hash are told
// apart by their bytes.
class RowIds {
 public:
  explicit RowIds(RowIdHash hash = rowIdHash) : hash_(hash) {}

  // The next file's id: valid until the next call.
  std::string_view next(std::string_view utf8Name);

 private:
  struct Slot {
    std::uint64_t start = 0;    // of the id in met_
    std::uint32_t hash = 0;     // the low bits of the id's
    std::uint32_t times = 0;    // the id was given; 0: the slot is free
  };
  // How often the id has been met, counting this time.
  std::uint32_t meet(std::string_view id);
  void growTable();

  RowIdHash hash_;
  std::string id_;            // the id being made, its room kept from file to file
  std::string met_;           // every id met once, each ended by metEnd
  std::vector<Slot> slots_;   // open addressing, a power of two long
  std::size_t used_ = 0;      // slots taken
};

}  // namespace dirlume
