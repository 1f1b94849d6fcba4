// Running out of memory as a numbered error, and what passes through as it is.
#include "errors/run_error.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "support/raised_error.h"

namespace dirlume {
namespace {

TEST(RunNumbered, OutOfMemoryIsRaisedAsOutOfStringSpace) {
  EXPECT_EQ(errorOf([] { runNumbered([] { throw std::bad_alloc(); }); }), outOfStringSpace);
  // std::bad_array_new_length is a bad_alloc as well.
  EXPECT_EQ(errorOf([] { runNumbered([] { throw std::bad_array_new_length(); }); }), outOfStringSpace);
}

TEST(RunNumbered, GivesWhatTheActionGivesAndLetsEverythingElseThrough) {
  EXPECT_EQ(runNumbered([] { return std::string("page"); }), "page");
  try {
    runNumbered([] { throw RunError(fileNotFound, "FILES.DIR"); });
    ADD_FAILURE() << "nothing was raised";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), fileNotFound);
    EXPECT_EQ(error.subject(), "FILES.DIR");
  }
  EXPECT_THROW(runNumbered([] { throw BreakRequested{}; }), BreakRequested);
}

}  // namespace
}  // namespace dirlume
