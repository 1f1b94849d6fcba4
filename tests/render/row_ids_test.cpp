// The rows' ids of names that the table of ids met must tell apart by more
// than their start: one id the start of another, each way round, the empty
// name, and an id that looks like a count.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "render/row_ids.h"

namespace dirlume {
namespace {

TEST(RowIdsMet, NamesThatBeginAlikeKeepTheirOwnCounts) {
  const std::pair<std::string, std::string> cases[] = {
      {"A.ZIP", "f-A.ZIP"},   {"B.ZIP", "f-B.ZIP"},       {"A.ZIP", "f-A.ZIP~2"},
      {"A ZIP", "f-A_20ZIP"}, {"A.ZIP~2", "f-A.ZIP_7E2"}, {"B.ZIP", "f-B.ZIP~2"},
      {"", "f-"},             {"", "f-~2"},               {"A.ZIP", "f-A.ZIP~3"},
      {"A.ZI", "f-A.ZI"},     {"A.ZIPS", "f-A.ZIPS"},     {"A.ZI", "f-A.ZI~2"},
      {"A.ZIPS", "f-A.ZIPS~2"},
  };
  RowIds ids;
  for (const auto& [name, id] : cases) EXPECT_EQ(ids.next(name), id) << name;
}

}  // namespace
}  // namespace dirlume
