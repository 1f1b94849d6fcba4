// The pieces of the machine-readable outputs: JSON strings, an area's JSON
// and site.json made of it, the window of new files, the feed's addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/feed/atom_feed.h"
#include "render/json/json_text.h"
#include "render/json/listing_json.h"
#include "render/new_files.h"

namespace dirlume {
namespace {

TEST(JsonString, EscapesWhatJsonAsksAndReplacesBrokenUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"a \"quote\" and \\", R"("a \"quote\" and \\")"},
      {"tab\tline\nend", R"("tab\tline\nend")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"caf\xC3\xA9 \xE2\x98\xBA", "\"caf\xC3\xA9 \xE2\x98\xBA\""},
      {"bad \x82 byte", "\"bad \xEF\xBF\xBD byte\""},
      {"cut \xE2\x98", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
      // What no page, feed or list may hold.
      {"non \xEF\xBF\xBF \xEF\xBF\xBE \xC2\x85", "\"non \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD\""},
  };
  for (const auto& [text, json] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(jsonString(text), json);
  }
}

TEST(AreaJson, OneFilePerLineAndTheCountsAfterThem) {
  const FileRecord arj{"arj.exe", "files/arj.exe", 1000, CalendarDate{1996, 1, 15}, false, {"Packer", "v2.41"}};
  const FileRecord gone{"gone.zip", "", std::nullopt, std::nullopt, true, {}};
  const std::string area = areaJsonStart({"utils", "Utilities", "utils.html"}) + fileJsonLine(arj, true) +
                           fileJsonLine(gone, false) + areaJsonEnd({2, 1000, CalendarDate{1996, 1, 15}});
  EXPECT_EQ(area,
            "{\"name\":\"utils\",\"title\":\"Utilities\",\"page\":\"utils.html\",\n"
            "\"files\":[\n"
            "{\"name\":\"arj.exe\",\"link\":\"files/arj.exe\",\"size\":1000,\"date\":\"1996-01-15\","
            "\"offline\":false,\"description\":[\"Packer\",\"v2.41\"]}\n"
            ",{\"name\":\"gone.zip\",\"link\":null,\"size\":null,\"date\":null,\"offline\":true,"
            "\"description\":[]}\n"
            "],\n"
            "\"count\":2,\"bytes\":1000,\"newest\":\"1996-01-15\"}\n");

  const std::string site = siteJson("Board \"B\"", {2026, 12, 23},
                                    {{{"utils", "Utilities", "utils.html"}, "utils.json", "Tools", ListingSummary{2, 1000, std::nullopt}},
                                     {{"none", "None", "none.html"}, "none.json", "", std::nullopt}});
  EXPECT_EQ(site,
            "{\"title\":\"Board \\\"B\\\"\",\"generated\":\"2026-12-23\",\n\"areas\":[\n"
            "{\"name\":\"utils\",\"title\":\"Utilities\",\"page\":\"utils.html\",\"json\":\"utils.json\","
            "\"description\":\"Tools\",\"count\":2,\"bytes\":1000,\"newest\":null}\n"
            ",{\"name\":\"none\",\"title\":\"None\",\"page\":\"none.html\",\"json\":\"none.json\","
            "\"description\":\"\",\"count\":null,\"bytes\":null,\"newest\":null}\n"
            "]}\n");
}

TEST(NewFiles, TheWindowIncludesItsFirstDayAndTheBuildDateAndNothingAfter) {
  const CalendarDate built{2026, 3, 1};
  struct Case {
    std::optional<CalendarDate> date;
    int days;
    bool isNew;
  };
  const Case cases[] = {
      {CalendarDate{2026, 3, 1}, 30, true},   {CalendarDate{2026, 1, 30}, 30, true},
      {CalendarDate{2026, 1, 29}, 30, false}, {CalendarDate{2026, 3, 2}, 30, false},
      {CalendarDate{2024, 2, 29}, 800, true}, {CalendarDate{2026, 3, 1}, 0, true},
      {CalendarDate{2026, 2, 28}, 0, false},  {std::nullopt, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date ? isoDateText(*c.date) : "no date");
    EXPECT_EQ(isNewFile(c.date, built, c.days), c.isNew);
  }
}

TEST(AtomFeed, AddressesAreAbsoluteAndIdsStable) {
  EXPECT_EQ(urlHost("https://bbs.example.org/files/"), "bbs.example.org");
  EXPECT_EQ(urlHost("http://user@bbs.example.org:8080"), "bbs.example.org");
  EXPECT_EQ(urlHost("ftp://bbs.example.org/"), std::nullopt);
  EXPECT_EQ(urlHost("https:///x"), std::nullopt);
  EXPECT_EQ(absoluteLink("https://b.example/www", "files/a.zip"), "https://b.example/www/files/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "/dl/a.zip"), "https://b.example/dl/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "ftp://f.example/a.zip"), "ftp://f.example/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "//cdn.example/a.zip"), "https://cdn.example/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "get?u=http://x/a.zip"), "https://b.example/www/get?u=http://x/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "new%231.html"), "https://b.example/www/new%231.html");

  // A title with what XML forbids, should it get this far: U+FFFD.
  const std::string odd = atomFeed({"B\xEF\xBF\xBF\xC2\x85\x01", "https://b.example/", "n.xml", "", {2026, 3, 1}}, {});
  EXPECT_NE(odd.find("<title>B\xEF\xBF\xBD\xEF\xBF\xBD \xE2\x80\x93 new files</title>"), std::string::npos) << odd;

  const std::vector<NewFile> files = {
      {"utils", "Utils & Tools", "utils.html", {"a&b.zip", "files/a%26b.zip", 10, CalendarDate{2026, 2, 1}, false, {"<new>", "two"}}}};
  const std::string feed = atomFeed({"Board", "https://bbs.example.org/", "new.xml", "new.html", {2026, 3, 1}}, files);
  EXPECT_NE(feed.find("<id>tag:bbs.example.org,2026-02-01:utils/a%26b.zip</id>"), std::string::npos) << feed;
  EXPECT_NE(feed.find("<title>a&amp;b.zip</title>"), std::string::npos);
  EXPECT_NE(feed.find("<link href=\"https://bbs.example.org/files/a%26b.zip\"/>"), std::string::npos);
  EXPECT_NE(feed.find("<summary type=\"text\">&lt;new&gt;\ntwo</summary>"), std::string::npos);
  EXPECT_NE(feed.find("<updated>2026-02-01T00:00:00Z</updated>"), std::string::npos);
  EXPECT_NE(feed.find("label=\"Utils &amp; Tools\""), std::string::npos);
}

}  // namespace
}  // namespace dirlume
