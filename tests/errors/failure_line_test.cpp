// The line a command writes on standard error when it fails.
#include "errors/failure_line.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/run_error.h"

namespace dirlume {
namespace {

TEST(FailureLine, ContextAndSubjectComeBeforeTheTextWhenGiven) {
  struct Case {
    int number;
    std::string subject;
    std::string context;
    std::string line;
  };
  const Case cases[] = {
      {fileNotFound, "", "", "dirlume: File not found (error 53)"},
      {fileNotFound, "FILES.DIR", "", "dirlume: FILES.DIR: File not found (error 53)"},
      {diskFull, "www/utils.html", "area utils", "dirlume: area utils: www/utils.html: Disk full (error 61)"},
      {deviceIoError, "", "the screen could not be written",
       "dirlume: the screen could not be written: Device I/O error (error 57)"},
      // A number the program never raises still gets a line.
      {99, "x", "", "dirlume: x: Unprintable error (error 99)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureLine(c.number, c.subject, c.context), c.line);
  }
  EXPECT_EQ(failureLine(FailureWords{permissionDenied, "utils.lst", "changed while it was read"}, "area utils"),
            "dirlume: area utils: utils.lst: changed while it was read (error 70)")
      << "a text of its own in place of the number's";
}

}  // namespace
}  // namespace dirlume
