// The board's search as the build writes it: the rows' ids, the words a
// file is found by, an area's search file read back, the shards of the
// index with hostile text, the search page and the OpenSearch description.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/listing_job.h"
#include "render/row_ids.h"
#include "render/search/search_index.h"
#include "render/search/search.js.h"
#include "render/search/search_page.h"
#include "render/search/search_source.h"
#include "render/search/search_words.h"
#include "support/listing_lines.h"
#include "support/memory_files.h"
#include "support/written_page.h"

namespace dirlume {
namespace {

TEST(RowIds, MadeFromTheNameUniqueAndNeedingNoEncoding) {
  RowIds ids;
  const std::pair<std::string, std::string> cases[] = {
      {"UTILS.ZIP", "f-UTILS.ZIP"},
      {"A&B #1%?.TXT", "f-A_26B_20_231_25_3F.TXT"},
      {"CAF\xC3\x89.ZIP", "f-CAF_C3_89.ZIP"},
      {"a_b-c", "f-a_5Fb-c"},
      {"", "f-"},
      {"UTILS.ZIP", "f-UTILS.ZIP~2"},
      {"UTILS.ZIP~2", "f-UTILS.ZIP_7E2"},
      {"UTILS.ZIP", "f-UTILS.ZIP~3"},
      {"utils.zip", "f-utils.zip"},
  };
  std::set<std::string> seen;
  for (const auto& [name, id] : cases) {
    SCOPED_TRACE(name);
    const std::string made = ids.next(name);
    EXPECT_EQ(made, id);
    EXPECT_TRUE(seen.insert(made).second) << "ids are unique within a page";
    EXPECT_TRUE(std::regex_match(made, std::regex("[A-Za-z0-9._~-]+"))) << "an id is a plain fragment";
  }
  RowIds again;
  EXPECT_EQ(again.next("UTILS.ZIP"), "f-UTILS.ZIP") << "the same from build to build";
}

// Every id of a long listing is kept: names met again after the table of
// ids has grown many times, and a name longer than a block of kept ids,
// get their count.
TEST(RowIds, ANameMetAgainIsKnownHoweverManyCameBetween) {
  constexpr int names = 100000;
  RowIds ids;
  const std::string longName(3 << 20, 'L');
  const std::string longId = std::string("f-").append(longName);
  EXPECT_EQ(ids.next(longName), longId);
  for (int round = 1; round <= 3; ++round) {
    for (int number = 0; number < names; ++number) {
      const std::string name = std::string("N").append(std::to_string(number)).append(".ZIP");
      std::string expected = std::string("f-").append(name);
      if (round > 1) expected.append("~").append(std::to_string(round));
      ASSERT_EQ(ids.next(name), expected);
    }
  }
  EXPECT_EQ(ids.next(longName), std::string(longId).append("~2"));
  EXPECT_EQ(ids.next("N0.ZIP"), "f-N0.ZIP~4");
}

TEST(SearchWords, FoldedAndCutAsTheSearchPageCutsAQuery) {
  const std::string kelvin = "\xE2\x84\xAA";
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"CAF\xC3\x89.ZIP", {"cafe", "zip"}},
      {"na\x69\xCC\x88ve Gr\xC3\xBC\xC3\x9F" "e", {"naive", "gru\xC3\x9F" "e"}},  // a combining mark; sharp s kept
      {"DOS/4GW v1.97 (c)", {"dos", "4gw", "v1", "97", "c"}},
      {"one\xC2\xA0two", {"one", "two"}},                    // the no-break space parts words
      {"x\xCD\xBEy", {"x", "y"}},                            // the Greek question mark folds to ";"
      {kelvin + "B", {"kb"}},
      {"\xD0\x96\xD0\xB8\xD0\xB2", {"\xD0\x96\xD0\xB8\xD0\xB2"}},  // Cyrillic: the page folds its case
      {"bad\x82" "byte", {"bad", "byte"}},
      {std::string(40, 'a'), {std::string(longestSearchWord, 'a')}},
      {"&#%? ", {}},
  };
  for (const auto& [text, words] : cases) {
    SCOPED_TRACE(text);
    std::vector<std::string> made;
    appendSearchWords(made, text);
    EXPECT_EQ(made, words);
  }
}

TEST(SearchWords, TheKeyIsTheFirstTwoCharactersEachALetterDigitOrUnderscore) {
  const std::pair<std::string, std::string> cases[] = {
      {"cafe", "ca"}, {"c", "c"}, {"4gw", "4g"}, {"\xCE\xA9m", "_m"}, {"\xE6\x97\xA5\xE6\x9C\xAC", "__"},
  };
  for (const auto& [word, key] : cases) EXPECT_EQ(searchKey(word), key) << word;
}

// The listing of one area, with a heading between its files, a description
// on a continuation line and a name with &#%? and a blank.
const std::string areaListing =
    "Files of the area\r\n" + fileLine("CAFE.ZIP", "2048", "03-05-96", "Caf\x82 menus\tand recipes") + "\r\n" +
    secondaryLine(" continued with zeppelin") + "\r\n" + "-- Games --\r\n" +
    fileLine("A&B #1%?.ZIP", "10", "01-15-02", std::string(90, 'x') + " end") + "\r\n" +
    fileLine("CAFE.ZIP", "", "OFF-LINE", "Again") + "\r\n";

struct WrittenArea {
  std::string page;
  std::string search;
};

WrittenArea writeArea() {
  PageSettings settings;
  settings.sourceFile = "area.lst";
  settings.outputFile = "area.html";
  settings.headerLinesToSkip = 1;
  settings.format = OutputFormat::modern;
  MemoryFileSystem files;
  files.files[settings.sourceFile] = areaListing;
  writeOutputs(settings, files, CalendarDate{2026, 12, 24},
               {{OutputFormat::modern, "area.html"}, {OutputFormat::search, "search/area.txt"}});
  return {files.files.at("area.html"), files.files.at("search/area.txt")};
}

TEST(SearchSource, EveryFileWithItsRowsIdAndTheWordsOfEveryLine) {
  const WrittenArea area = writeArea();
  const auto entries = readSearchSource(area.search);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 3U);

  std::vector<std::string> pageIds;
  const std::regex rowId("<tr(?: class=\"offline\")? id=\"([^\"]+)\">");
  for (auto at = std::sregex_iterator(area.page.begin(), area.page.end(), rowId); at != std::sregex_iterator(); ++at) {
    pageIds.push_back((*at)[1]);
  }
  std::vector<std::string> searchIds;
  for (const SearchEntry& entry : *entries) searchIds.push_back(entry.id);
  EXPECT_EQ(searchIds, pageIds) << "the search links to the rows the page has";
  EXPECT_EQ(searchIds, (std::vector<std::string>{"f-CAFE.ZIP", "f-A_26B_20_231_25_3F.ZIP", "f-CAFE.ZIP~2"}));

  const SearchEntry& cafe = (*entries)[0];
  EXPECT_EQ(cafe.name, "CAFE.ZIP");
  EXPECT_EQ(cafe.size, "2048");
  EXPECT_EQ(cafe.date, "1996-03-05");
  EXPECT_EQ(cafe.description, "Caf\xC3\xA9 menus and recipes continued with zeppelin") << "a tab is a blank";
  EXPECT_EQ(cafe.nameWords, (std::vector<std::string>{"cafe", "zip"}));
  EXPECT_EQ(cafe.otherWords, (std::vector<std::string>{"menus", "and", "recipes", "continued", "with", "zeppelin"}))
      << "café is a name word already";

  const SearchEntry& odd = (*entries)[1];
  EXPECT_EQ(odd.name, "A&B #1%?.ZIP");
  EXPECT_EQ(odd.nameWords, (std::vector<std::string>{"a", "b", "1", "zip"}));
  EXPECT_LE(odd.description.size(), searchDescriptionStart);
  EXPECT_TRUE(odd.description.ends_with("x\xE2\x80\xA6")) << odd.description;
  EXPECT_EQ(odd.otherWords.back(), "end") << "words are found past the start that a result shows";

  const SearchEntry& gone = (*entries)[2];
  EXPECT_EQ(gone.size, "");
  EXPECT_EQ(gone.date, "");
}

TEST(SearchSource, AFileOfAnotherKindOrCutShortIsNone) {
  const std::string whole = writeArea().search;
  ASSERT_TRUE(readSearchSource(whole).has_value());
  EXPECT_FALSE(readSearchSource("").has_value());
  EXPECT_FALSE(readSearchSource("dirlume search 0\n").has_value());
  EXPECT_FALSE(readSearchSource(whole.substr(0, whole.size() - 1)).has_value());
  EXPECT_FALSE(readSearchSource("dirlume search 1\nf-A\tA\t1\t\t\tzip\n").has_value()) << "a field missing";
}

// A shard's name and data, read back as JSON: dirlumeSearch(NAME,DATA);
nlohmann::json shardData(const std::string& script, const std::string& name) {
  const std::string start = std::string("dirlumeSearch(\"").append(name).append("\",");
  EXPECT_TRUE(script.starts_with(start)) << script.substr(0, 60);
  EXPECT_TRUE(script.ends_with(");\n"));
  return nlohmann::json::parse(script.substr(start.size(), script.size() - start.size() - 3));
}

SearchEntry entry(std::string id, std::string name, std::vector<std::string> nameWords,
                  std::vector<std::string> otherWords, std::string description = "") {
  return {std::move(id), std::move(name), "2048", "1996-03-05", std::move(description), std::move(nameWords),
          std::move(otherWords)};
}

TEST(SearchShards, TheBucketOfAKeyIsTheOneThePageCounts) {
  // As search.js counts: ((99 * 31) + 97) % 128 for "ca".
  EXPECT_EQ(searchBucket("ca"), 94U);
  EXPECT_EQ(searchBucket("c"), 99U);
  EXPECT_EQ(searchBucket("__"), (95U * 31 + 95) % searchBuckets);
}

TEST(SearchShards, WordsByTheirFirstLettersFilesByAreaAndRows) {
  std::vector<SearchArea> areas = {
      {"utils", "Utilities & <Tools>", "utils.html",
       {entry("f-CAFE.ZIP", "CAFE.ZIP", {"cafe", "zip"}, {"menus"}),
        entry("f-MENU.ARJ", "MENU.ARJ", {"menu", "arj"}, {"cafe", "calendar"}, "</script> \"q\" \\ \xE2\x80\xA8")}},
      {"games-2", "Games", "games.html", {}},
  };
  const std::size_t games = searchRowsPerShard + 10;
  for (std::size_t row = 0; row < games; ++row) {
    const std::string name = row < 60 ? std::string("g").append(std::to_string(row)) : "h";
    areas[1].files.push_back(entry(std::string("f-G").append(std::to_string(row)), std::string("G").append(std::to_string(row)), {name},
                                   row % 3 == 0 ? std::vector<std::string>{"bulk"} : std::vector<std::string>{}));
  }
  const auto shards = searchShards(areas);

  const nlohmann::json list = shardData(shards.at("areas.js"), "areas");
  EXPECT_EQ(list["areas"], nlohmann::json::parse(R"([["utils","Utilities & <Tools>","utils.html",2],
                                                      ["games-2","Games","games.html",)" + std::to_string(games).append("]]")));
  EXPECT_EQ(list["rows"], searchRowsPerShard);
  EXPECT_EQ(list["of"], searchBuckets);
  std::size_t shardCount = 0;
  for (const auto& bucket : list["buckets"]) {
    EXPECT_TRUE(shards.contains(std::string("w-").append(std::to_string(bucket.get<int>())).append(".js"))) << bucket;
    ++shardCount;
  }
  EXPECT_EQ(shardCount + 1 + 3, shards.size()) << "the word shards, areas.js and the rows' shards";
  const auto words = [&](std::string_view key) {
    const std::string name = std::string("w-").append(std::to_string(searchBucket(key)));
    return shardData(shards.at(std::string(name).append(".js")), name).get<std::string>();
  };

  // cafe: in the first file's name (row 0 * 2 + 1) and the second's description (1 row on, * 2).
  EXPECT_EQ(words("ca"), "cafe\t0.1,2\ncalendar\t0.2\n");
  EXPECT_EQ(words("g5"), "g5\t1.b\ng50\t1.2t\ng51\t1.2v\n"
            "g52\t1.2x\ng53\t1.2z\ng54\t1.31\ng55\t1.33\ng56\t1.35\ng57\t1.37\ng58\t1.39\ng59\t1.3b\n");
  // Every third row: the first row, then three rows on each time.
  EXPECT_NE(words("bu").find("bulk\t1.0,6,6,6,"), std::string::npos);

  const nlohmann::json first = shardData(shards.at("r-utils-0.js"), "r-utils-0");
  ASSERT_EQ(first.size(), 2U);
  EXPECT_EQ(first[1], nlohmann::json::parse(R"(["f-MENU.ARJ","MENU.ARJ","2.0 KB","1996-03-05",
                                              "</script> \"q\" \\ \u2028"])"));
  EXPECT_EQ(shardData(shards.at("r-games-2-0.js"), "r-games-2-0").size(), searchRowsPerShard);
  EXPECT_EQ(shardData(shards.at("r-games-2-1.js"), "r-games-2-1").size(), 10U);
  EXPECT_FALSE(shards.contains("r-games-2-2.js"));
  EXPECT_EQ(shards.at("r-utils-0.js").find('\xE2'), std::string::npos) << "U+2028 escaped, as a script needs";
}

TEST(SearchPage, ItsOwnScriptTheIndexWithoutScriptsAndTheDescriptionInItsHead) {
  IndexSettings board{"Lantern & <Co>", "", "", "en", {}, {"search.html", "opensearch.xml", "Lantern & <Co>"}};
  const std::string page = writtenPage([&](OutputWriter& out) { writeSearchPage(out, board, "index.html"); });
  for (const std::string fragment : {
           "<title>Search: Lantern &amp; &lt;Co&gt;</title>",
           "<link rel=\"search\" type=\"application/opensearchdescription+xml\" title=\"Lantern &amp; &lt;Co&gt;\" "
           "href=\"opensearch.xml\">",
           "<noscript><p class=\"needs-script\">The search needs scripts",
           "<a href=\"index.html\">the list of the areas</a>",
           "<input type=\"search\" id=\"q\" name=\"q\"",
           "<output id=\"found\" for=\"q\" aria-live=\"polite\"></output>",
       }) {
    EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
  }
  EXPECT_NE(page.find(std::string(searchScript)), std::string::npos);
  EXPECT_EQ(page.find("sortBy"), std::string::npos) << "not the area pages' script";
  EXPECT_LE(searchScript.size(), largestSearchScript);
}

TEST(OpenSearch, TheBoardsNameShortAndTheSearchPageAsItsTemplate) {
  const std::string xml = openSearchDescription("Lantern & <Co>  Night Owls", "https://bbs.example.org/www/");
  EXPECT_NE(xml.find("<ShortName>Lantern &amp; &lt;Co&gt;</ShortName>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("template=\"https://bbs.example.org/www/search.html?q={searchTerms}\""), std::string::npos);
  EXPECT_NE(openSearchDescription("B", "https://bbs.example.org").find("https://bbs.example.org/search.html?q="),
            std::string::npos);
}

}  // namespace
}  // namespace dirlume

namespace dirlume {
namespace {

// A search file is the output folder's: whoever can write there may leave
// any size in it.
TEST(SearchShards, ASizeThatIsNoNumberOrTooLargeShowsNone) {
  SearchEntry file = entry("f-A", "A", {"a"}, {});
  for (const char* size : {"99999999999999999999999", "12a", "-5", ""}) {
    SCOPED_TRACE(size);
    file.size = size;
    const auto shards = searchShards({{"area", "Area", "area.html", {file}}});
    EXPECT_EQ(shardData(shards.at("r-area-0.js"), "r-area-0")[0][2], nullptr);
  }
}

}  // namespace
}  // namespace dirlume
