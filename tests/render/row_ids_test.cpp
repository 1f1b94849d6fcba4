// The rows' ids when names collide in the table they are found by: every
// hash the same, or only a few, gives the ids a good hash gives, names that
// begin alike included, through the table's growth.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render/row_ids.h"

namespace dirlume {
namespace {

std::uint64_t sameHash(std::string_view) { return 0; }
std::uint64_t lengthHash(std::string_view id) { return id.size(); }

const std::pair<const char*, RowIdHash> hashes[] = {
    {"the ids' own", rowIdHash}, {"every id alike", sameHash}, {"by length", lengthHash}};

TEST(RowIdsHashed, NamesOfOneHashToldApartByTheirBytes) {
  const std::pair<std::string, std::string> cases[] = {
      {"A.ZIP", "f-A.ZIP"},   {"B.ZIP", "f-B.ZIP"},         {"A.ZIP", "f-A.ZIP~2"},
      {"A ZIP", "f-A_20ZIP"}, {"A.ZIP~2", "f-A.ZIP_7E2"},   {"B.ZIP", "f-B.ZIP~2"},
      {"", "f-"},             {"", "f-~2"},                 {"A.ZIP", "f-A.ZIP~3"},
      // One id the start of another, each way round.
      {"A.ZI", "f-A.ZI"},     {"A.ZIPS", "f-A.ZIPS"},       {"A.ZI", "f-A.ZI~2"},
      {"A.ZIPS", "f-A.ZIPS~2"},
  };
  for (const auto& [label, hash] : hashes) {
    SCOPED_TRACE(label);
    RowIds ids(hash);
    for (const auto& [name, id] : cases) EXPECT_EQ(ids.next(name), id) << name;
  }
}

TEST(RowIdsHashed, CountsKeptAsTheTableGrows) {
  constexpr int names = 3000;
  const auto name = [](int n) { return "FILE" + std::to_string(n) + ".ZIP"; };
  for (const auto& [label, hash] : hashes) {
    SCOPED_TRACE(label);
    RowIds ids(hash);
    // Every name once, then every name again, and the first again.
    for (int n = 0; n < names; ++n) ASSERT_EQ(ids.next(name(n)), "f-" + name(n));
    for (int n = 0; n < names; ++n) ASSERT_EQ(ids.next(name(n)), "f-" + name(n) + "~2");
    EXPECT_EQ(ids.next(name(0)), "f-" + name(0) + "~3");
    EXPECT_EQ(ids.next("NEW.ZIP"), "f-NEW.ZIP");
  }
}

}  // namespace
}  // namespace dirlume
