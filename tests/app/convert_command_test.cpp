// `dirlume convert` against the form: the same answers give the same page
// bytes, and every failure is one line that names what failed.
#include "app/convert_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "support/memory_run.h"

namespace dirlume {
namespace {

// The day every conversion here is dated.
const auto fixedDay = [] { return CalendarDate{1996, 3, 5}; };

// Six lines with mixed ends: four close with CR LF, the fifth with LF alone and the last with CR
// alone. Each end has to count, as the failure test below expects "has 6 lines". The angle
// brackets and the quote in a file name need escaping in a page, and the line starting with a bar
// continues the description above it.
const std::string listing =
    "Files of the week\r\n"
    "-----------------\r\n"
    "ABC.ZIP           812  01-15-96 A <tiny> tool\r\n"
    "                               |with docs\r\n"
    "NOTES\"X.TXT        64  02-01-96 Read me\n"
    "  a heading line\r";

// The nine answers in form order, and the same as options.
struct Answers {
  // All members are strings and the cases fill them by position, so reordering them would still
  // compile and would silently give the cases other meanings.
  std::string listing, title, background, border, page, prefix, backText, backLink, headerLines;

  std::vector<std::string> typed() const {
    return {listing, title, background, border, page, prefix, backText, backLink, headerLines};
  }
  // ConvertOptions has another order than the form: the page comes second, and border and
  // background come last. The format is fixed to classic because the result is compared with the
  // form's page; language, link case and charset keep their defaults.
  ConvertOptions options() const {
    return {listing, page, title, prefix, backText, backLink, headerLines, border, background, "classic"};
  }
};

// Types the answers into the form over an in-memory copy of the same listing and returns the page
// it wrote. A failed run is reported here without stopping, so the caller's comparison still takes
// place.
std::string formPage(const Answers& answers) {
  MemoryRun<> run;
  run.files.files["files.lst"] = listing;
  run.answer(answers.typed());
  EXPECT_EQ(run.go(), 0);
  return run.files.files[answers.page];
}

TEST(ConvertCommand, WritesTheFormsPageByteForByte) {
  // Between them the cases give background and border both empty and filled, markup in the title
  // and the back text, an ampersand in the back link, header counts from 0 to 3 and the largest
  // border, 32767.
  const Answers cases[] = {
      {"files.lst", "My files", "", "2", "index.htm", "files/", "Back", "main.htm", "2"},
      {"files.lst", "Marked <b>", "bg.gif", "4", "out.htm", "dl/", "Back to <i>", "a.htm?x=1&y", "1"},
      {"files.lst", "Bordered", "", "", "out.htm", "p/", "b", "i.htm", "0"},
      {"files.lst", "Widest", "", "32767", "out.htm", "p/", "b", "i.htm", "3"},
  };
  for (const Answers& answers : cases) {
    SCOPED_TRACE(answers.title);
    // New for each case: several cases write "out.htm", and a page left by an earlier one must not
    // stand in for a missing one.
    MemoryFileSystem files;
    files.files["files.lst"] = listing;
    std::ostringstream errors;
    EXPECT_EQ(runConvert(answers.options(), files, fixedDay, errors), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(files.files[answers.page], formPage(answers));
  }
}

TEST(ConvertCommand, WritesTheModernPageUnlessTheClassicIsAskedFor) {
  // Parsed rather than built by hand, so that the default format tested is the one a user gets.
  const CommandChoice plain = parseCommandLine(
      {"convert", "files.lst", "-o", "out.htm", "--title", "T", "--link-prefix", "p/", "--back-text", "b",
       "--back-link", "i.htm"});
  ASSERT_EQ(plain.action, CommandAction::convert) << plain.message;
  ConvertOptions options = plain.convert;
  EXPECT_EQ(settingsOf(options).format, OutputFormat::modern);
  EXPECT_EQ(settingsOf(options).layout, std::nullopt) << "found from the listing";
  MemoryFileSystem files;
  files.files["files.lst"] = listing;
  std::ostringstream errors;
  ASSERT_EQ(runConvert(options, files, fixedDay, errors), 0) << errors.str();
  EXPECT_TRUE(files.files["out.htm"].starts_with("<!DOCTYPE html>\n")) << files.files["out.htm"];

  // Only the format changes. The classic format fixes the layout to PCBoard instead of finding it
  // from the listing, and the second run has to replace the modern page already in "out.htm". The
  // command line gave neither border nor header lines, so the form's matching answers are an empty
  // border and 0.
  options.format = "classic";
  EXPECT_EQ(settingsOf(options).layout, std::optional(ListingLayout::pcboard));
  ASSERT_EQ(runConvert(options, files, fixedDay, errors), 0) << errors.str();
  EXPECT_EQ(files.files["out.htm"], formPage({"files.lst", "T", "", "", "out.htm", "p/", "b", "i.htm", "0"}));
}

TEST(ConvertCommand, FormatLanguageAndLinkCaseReachTheSettings) {
  // The list stops at the format, so language and link case start from their defaults, "en" and
  // lower.
  ConvertOptions options{"files.lst", "out.htm", "T", "p/", "b", "i.htm", "0", "", "", "modern"};
  EXPECT_EQ(settingsOf(options).format, OutputFormat::modern);
  EXPECT_EQ(settingsOf(options).language, "en");
  EXPECT_EQ(settingsOf(options).linkCase, LinkCase::lower);
  options.language = "pt-BR";
  options.linkCase = "as-is";
  EXPECT_EQ(settingsOf(options).language, "pt-BR");
  EXPECT_EQ(settingsOf(options).linkCase, LinkCase::asIs);

  MemoryFileSystem files;
  files.files["files.lst"] = listing;
  std::ostringstream errors;
  ASSERT_EQ(runConvert(options, files, fixedDay, errors), 0) << errors.str();
  // The link keeps the capitals of ABC.ZIP because of "as-is"; the default would have given
  // "p/abc.zip". The heading row keeps the two leading spaces of its line.
  const std::string& page = files.files["out.htm"];
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"pt-BR\">"));
  EXPECT_NE(page.find("<a href=\"p/ABC.ZIP\">ABC.ZIP</a>"), std::string::npos) << page;
  EXPECT_NE(page.find("<tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">  a heading line</th></tr>"), std::string::npos);
}

// Each line bends the column layout in one way. "23,680" is read as 23680, "*[12]" marks a new
// file with 12 downloads, and a size of "*" becomes null. The year in "07-23-102" has three
// digits, so the date is null and the text is kept as listedDate. Of the four spaces after the bar
// one is dropped and three stay. A Ctrl-Z ends its line but not the listing, so AFTER.ZIP is still
// found.
TEST(ConvertCommand, TheJsonListKeepsWhatThePcboardLinesSay) {
  //                                 1         2         3
  //                        123456789012345678901234567890123
  const std::string lines = "1DIR.ZIP         7979   5-10-85  A SAMPLE DIRECTORY\r\n"
                            "Y2K.ZIP           100  07-23-102 three-digit year\r\n"
                            "                               |    indented second line\r\n"
                            "GROUPED.ZIP    23,680  01-15-96*[12] new and counted\r\n"
                            "FREE.ZIP            *  01-15-96 costs nothing\r\n"
                            "TAPE.ZIP      OFFLINE  01-15-96 on tape\r\n"
                            "WINDOWS_UTILS.ZIP 4096 01-16-96 long name\r\n"
                            "TAB.ZIP\t\t 1024  01-15-96 after tabs\r\n"
                            "PAST.ZIP            1  01-17-96 before a Ctrl-Z\x1a"
                            "AFTER.ZIP           2  01-18-96 after it\r\n\x1a";
  MemoryFileSystem files;
  files.files["files.lst"] = lines;
  const ConvertOptions options{"files.lst", "files.json", "T", "p/", "b", "i.htm", "0", "", "", "json"};
  std::ostringstream errors;
  ASSERT_EQ(runConvert(options, files, fixedDay, errors), 0) << errors.str();
  // The totals at the end follow from the nine files: 7979 + 100 + 23680 + 4096 + 1024 + 1 + 2 =
  // 36882 bytes, where the two null sizes add nothing.
  const std::string& json = files.files["files.json"];
  for (const std::string_view file : {
           R"({"name":"1DIR.ZIP","link":"p/1dir.zip","size":7979,"date":"1985-05-10","offline":false,)"
           R"("description":["A SAMPLE DIRECTORY"]})",
           R"({"name":"Y2K.ZIP","link":"p/y2k.zip","size":100,"date":null,"listedDate":"07-23-102","offline":false,)"
           R"("description":["three-digit year","   indented second line"]})",
           R"({"name":"GROUPED.ZIP","link":"p/grouped.zip","size":23680,"date":"1996-01-15","offline":false,)"
           R"("new":true,"downloads":12,"description":["new and counted"]})",
           R"({"name":"FREE.ZIP","link":"p/free.zip","size":null,"date":"1996-01-15","offline":false,)"
           R"("description":["costs nothing"]})",
           R"({"name":"TAPE.ZIP","link":null,"size":null,"date":"1996-01-15","offline":true,)"
           R"("description":["on tape"]})",
           R"({"name":"WINDOWS_UTILS.ZIP","link":"p/windows_utils.zip","size":4096,"date":"1996-01-16",)"
           R"("offline":false,"description":["long name"]})",
           R"({"name":"TAB.ZIP","link":"p/tab.zip","size":1024,"date":"1996-01-15","offline":false,)"
           R"("description":["after tabs"]})",
           R"({"name":"PAST.ZIP","link":"p/past.zip","size":1,"date":"1996-01-17","offline":false,)"
           R"("description":["before a Ctrl-Z"]})",
           R"({"name":"AFTER.ZIP","link":"p/after.zip","size":2,"date":"1996-01-18","offline":false,)"
           R"("description":["after it"]})",
       }) {
    // The added newline requires each object to end its line, with no comma behind it. As the
    // objects are matched whole, "new" and "downloads" must also be absent from files that have
    // neither.
    EXPECT_NE(json.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << json;
  }
  // The date that is none is never the newest.
  EXPECT_TRUE(json.ends_with("\"count\":9,\"bytes\":36882,\"newest\":\"1996-01-18\"}\n")) << json;
}

TEST(ConvertCommand, EachFailureIsOneLineWithItsNumber) {
  struct Case {
    const char* what;
    // Spoils one option of a run that would otherwise succeed. A plain function pointer is enough,
    // as the lambdas capture nothing.
    void (*change)(ConvertOptions&);
    // The same number that stands in brackets at the end of the line, so exit status and message
    // cannot drift apart.
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"no listing", [](ConvertOptions& o) { o.listing = "FILES.DIR"; }, 53, "dirlume: FILES.DIR: File not found (error 53)\n"},
      {"more header lines than lines", [](ConvertOptions& o) { o.headerLines = "99"; }, 62,
       "dirlume: files.lst: has 6 lines, fewer than the 99 header lines to leave out; lower --header-lines (error 62)\n"},
      {"a page that cannot be created", [](ConvertOptions& o) { o.output = "locked.htm"; }, 70,
       "dirlume: locked.htm: Permission denied (error 70)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.files["files.lst"] = listing;
    // Set up for all cases but met only by the one that writes to "locked.htm".
    files.failOpening("locked.htm", 70);
    ConvertOptions options = Answers{"files.lst", "T", "", "", "out.htm", "p/", "b", "i.htm", ""}.options();
    c.change(options);
    std::ostringstream errors;
    EXPECT_EQ(runConvert(options, files, fixedDay, errors), c.status);
    EXPECT_EQ(errors.str(), c.line);
    // A failed run must leave no page behind, even when the listing was found and only its header
    // lines ran out.
    EXPECT_EQ(files.files.count("out.htm"), 0u);
  }
}

// Memory runs out once the page is open.
class MemoryExhaustedAtTheListing : public MemoryFileSystem {
 public:
  // Stands in for an allocation that fails in the middle of a conversion; runConvert has to catch
  // it and return a number, since an exception that escaped would fail the test.
  std::unique_ptr<ByteSource> openListing(const std::string&) override { throw std::bad_alloc(); }
};

TEST(ConvertCommand, ExhaustedMemoryIsOneLineWith14) {
  MemoryExhaustedAtTheListing files;
  std::ostringstream errors;
  const ConvertOptions options = Answers{"files.lst", "T", "", "", "out.htm", "p/", "b", "i.htm", ""}.options();
  EXPECT_EQ(runConvert(options, files, fixedDay, errors), outOfStringSpace);
  EXPECT_EQ(errors.str(), "dirlume: Out of string space (error 14)\n");
  EXPECT_EQ(files.files.count("out.htm"), 0u);
}

}  // namespace
}  // namespace dirlume
