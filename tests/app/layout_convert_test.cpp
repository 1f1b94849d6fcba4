// A small listing of each layout besides PCBoard's (tests/app/layouts/),
// converted by the real program into the JSON list with its layout named
// and with the layout found, field by field. The file lines are from real
// board listings: BEEHIVE.LST, 10SEC.RAW and the "3.4,4.01" continuation
// from name-size-date listings, BOOTROMS.LBR from a MicroBee board's
// FILES.BBS.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_files.h"

namespace dirlume {
namespace {

using Json = nlohmann::json;

// The directory comes from a macro set at build time, so the fixtures are found whatever folder
// the tests run in.
const std::filesystem::path fixtures = std::filesystem::path(DIRLUME_SOURCE_DIR) / "tests/app/layouts";

struct Conversion {
  // Stays -1 when the wait yields no exit status, a value no normal exit can give.
  int status = -1;
  std::string errors;
  // For the format "json" the parsed document; for another format the page's raw text held as one
  // JSON string, to be taken out with get<std::string>().
  Json list;
};

// Runs the real program once with the options given in full. The output lands in a scratch
// directory local to this call, so it is read back here, before the directory goes out of scope.
Conversion convert(const std::string& fixture, const std::string& layout, const std::string& format = "json") {
  ScratchDirectory scratch;
  const std::filesystem::path out = scratch / "out";
  ChildProcess program({DIRLUME_BINARY, "convert", (fixtures / fixture).string(), "-o", out.string(), "--format",
                        format, "--title", "Files", "--link-prefix", "files/", "--back-text", "Back", "--back-link",
                        "index.html", "--layout", layout});
  Conversion done;
  done.status = program.wait().value_or(-1);
  done.errors = program.errors();
  const std::string written = readFile(out);
  // Json::parse throws on text that is not JSON, which ends the test here, before its checks of
  // status and errors.
  done.list = format == "json" ? Json::parse(written) : Json(written);
  return done;
}

// One file of the list as the fields it must have: null for a field that
// must be null, and absent for one that must be absent.
void expectFile(const Json& file, const Json& fields) {
  SCOPED_TRACE(fields.dump());
  for (const auto& [key, value] : fields.items()) {
    // The string "absent" is a marker, not a value, so a field that really holds that word cannot
    // be expected.
    if (value.is_string() && value == "absent") {
      EXPECT_FALSE(file.contains(key)) << key;
    } else {
      // A key that is there with null gives null, while a key that is not there gives "missing".
      // An expected nullptr therefore fails on a field left out of the list.
      EXPECT_EQ(file.value(key, Json("missing")), value) << key;
    }
  }
}

struct FixtureCase {
  const char* fixture;
  const char* layout;
  // A braced list of pairs that each start with a string becomes a JSON object. The strings under
  // "description" become an array, one item for each line of the description.
  std::vector<Json> files;
};

TEST(LayoutConvert, EachFixtureGivesItsFilesByNameAndFoundAlike) {
  // The files stand in the order of the listing. A field left out of an entry is not checked, such
  // as the size of CPM22.LBR.
  const std::vector<FixtureCase> cases = {
      {"name_size_date.lst",
       "name-size-date",
       {
           {{"name", "BEEHIVE.LST"}, {"link", "files/beehive.lst"}, {"size", 123195}, {"date", "1994-01-26"},
            {"offline", false}, {"new", true}, {"downloads", "absent"},
            {"description", {"Listing of all Files"}}},
           {{"name", "10SEC.RAW"}, {"size", 9344}, {"date", "1990-12-31"}, {"new", "absent"}, {"downloads", 1},
            {"description", {"10 Seconds Of Silence", "for the sound card"}}},
           {{"name", "PKLITE.ZIP"}, {"size", 23680}, {"date", "1994-03-02"}, {"description", {"PKLITE", "3.4,4.01"}}},
       }},
      {"files.bbs",
       "files-bbs",
       {
           {{"name", "BOOTROMS.LBR"}, {"link", "files/bootroms.lbr"}, {"size", nullptr}, {"date", nullptr},
            {"offline", false}, {"listedDate", "absent"},
            {"description", {"MicroBee Disk system Boot roms", "for every model"}}},
           {{"name", "CPM22.LBR"}, {"link", "files/cpm22.lbr"}, {"description", {"CP/M 2.2 for the MicroBee"}}},
       }},
      {"synchronet.json",
       "synchronet-json",
       {
           {{"name", "BEEHIVE.LST"}, {"link", "files/beehive.lst"}, {"size", 123195}, {"date", "1994-01-26"},
            {"offline", false}, {"description", {"Listing of all Files", "On the Beehive", "since 1993"}}},
           {{"name", "10SEC.RAW"}, {"size", 9344}, {"date", "1990-12-31"}, {"description", {"10 Seconds Of Silence"}}},
       }},
  };
  for (const FixtureCase& c : cases) {
    // Both passes are held to the same expectations, so a layout that is found must give what the
    // named one gives.
    for (const std::string layout : {c.layout, "auto"}) {
      SCOPED_TRACE(std::string(c.fixture) + " as " + layout);
      const Conversion done = convert(c.fixture, layout);
      EXPECT_EQ(done.status, 0);
      EXPECT_EQ(done.errors, "");
      // The loop below indexes the list by position, and reading past the end of a constant JSON
      // array is undefined, so a wrong size ends the test here.
      ASSERT_EQ(done.list["files"].size(), c.files.size());
      EXPECT_EQ(done.list["count"], c.files.size());
      for (std::size_t at = 0; at < c.files.size(); ++at) expectFile(done.list["files"][at], c.files[at]);
    }
  }
}

TEST(LayoutConvert, AFilesBbsFileHasEmptySizeAndDateCellsAndALink) {
  const Conversion done = convert("files.bbs", "files-bbs", "modern");
  ASSERT_EQ(done.status, 0) << done.errors;
  const std::string page = done.list.get<std::string>();
  // The cells are written even when empty, which keeps the columns in line. The id keeps the
  // capitals of the name, while the link is in lower case.
  EXPECT_NE(page.find("<tr id=\"f-BOOTROMS.LBR\"><td class=\"name\"><a href=\"files/bootroms.lbr\">BOOTROMS.LBR</a></td>"
                      "<td class=\"size\"></td><td class=\"date\"></td>"),
            std::string::npos);
}

TEST(LayoutConvert, AListingReadAsTheWrongLayoutIsToldOf) {
  const Conversion done = convert("files.bbs", "synchronet-json");
  // A listing with no readable lines still succeeds with an empty list; the message on standard
  // error is the only sign, and it offers the three other layouts.
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.list["files"].size(), 0u);
  EXPECT_NE(done.errors.find("no file lines read as synchronet-json; try --layout pcboard, name-size-date or files-bbs"),
            std::string::npos)
      << done.errors;
}

}  // namespace
}  // namespace dirlume
