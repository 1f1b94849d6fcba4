// The board's search as the build writes it: the rows' ids, the words a
// file is found by, what an area's reading and its JSON list give, the
// shards of the index with hostile text, the search folder's names, the
// search page and the OpenSearch description.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/listing_job.h"
#include "render/row_ids.h"
#include "render/search/search_index.h"
#include "render/search/search_packing.h"
#include "render/search/search.js.h"
#include "render/search/search_page.h"
#include "render/search/search_prepared.h"
#include "render/search/search_source.h"
#include "render/search/search_words.h"
#include "support/listing_lines.h"
#include "support/memory_files.h"
#include "support/written_page.h"

namespace dirlume {
namespace {

// The cases share one RowIds, so their order matters: the third UTILS.ZIP gets "~3" because two
// came before it. Bytes other than letters, digits, "-" and "." become "_" and two hex digits, so
// "&" (0x26) gives "_26". "_" and "~" are escaped too ("_5F", "_7E"), which keeps a file really
// named UTILS.ZIP~2 apart from the second UTILS.ZIP.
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
  // Counts live in the RowIds object, so a new one starts again without a suffix and the same
  // listing gives the same ids.
  RowIds again;
  EXPECT_EQ(again.next("UTILS.ZIP"), "f-UTILS.ZIP") << "the same from build to build";
}

// Every id of a long listing is kept: names met again after the table of
// ids has grown many times, and a name longer than a block of kept ids,
// get their count.
TEST(RowIds, ANameMetAgainIsKnownHoweverManyCameBetween) {
  constexpr int names = 100000;
  RowIds ids;
  // 3 << 20 is 3145728 bytes, and the name is asked for again only after the 300000 calls of the
  // rounds below.
  const std::string longName(3 << 20, 'L');
  const std::string longId = std::string("f-").append(longName);
  EXPECT_EQ(ids.next(longName), longId);
  // Round 1 expects the plain id, round 2 "~2" and round 3 "~3". The ASSERT ends the test at the
  // first wrong id instead of reporting the same failure for thousands of names.
  for (int round = 1; round <= 3; ++round) {
    for (int number = 0; number < names; ++number) {
      const std::string name = std::string("N").append(std::to_string(number)).append(".ZIP");
      std::string expected = std::string("f-").append(name);
      if (round > 1) expected.append("~").append(std::to_string(round));
      ASSERT_EQ(ids.next(name), expected);
    }
  }
  EXPECT_EQ(ids.next(longName), std::string(longId).append("~2"));
  // The three rounds met N0.ZIP three times, so this is its fourth.
  EXPECT_EQ(ids.next("N0.ZIP"), "f-N0.ZIP~4");
}

// The script folds and cuts what the visitor types, and a file is found only if the build made the
// same words from its text. Some literals are written in two pieces, as "\x9F" "e", because a hex
// escape would take a following letter from a to f as one more digit of its own.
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
      {"Zz9" + std::string(40, 'Q') + "\xC3\x89 Q", {"zz9" + std::string(longestSearchWord - 3, 'q'), "q"}},
      {"&#%? ", {}},
  };
  // Words are appended to what the vector already holds, so every case starts with an empty one.
  for (const auto& [text, words] : cases) {
    SCOPED_TRACE(text);
    std::vector<std::string> made;
    appendSearchWords(made, text);
    EXPECT_EQ(made, words);
  }
}

// Characters are counted, not bytes: the word of two three-byte characters gives "__", one
// underscore for each. A word of one character has a key of one character.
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

// Page and search data come from one reading of the listing, so a test can hold the ids on the
// page against the names and repeats gathered.
struct WrittenArea {
  std::string page;
  SearchArea search;
};

// Runs the real job over files in memory. The one header line skipped is "Files of the area"; the
// "-- Games --" line stays between the files. The gatherer fills area.search while writeOutputs
// reads the listing, so the area is complete only after that call.
WrittenArea writeArea() {
  PageSettings settings;
  settings.sourceFile = "area.lst";
  settings.outputFile = "area.html";
  settings.headerLinesToSkip = 1;
  settings.format = OutputFormat::modern;
  MemoryFileSystem files;
  files.files[settings.sourceFile] = areaListing;
  WrittenArea area;
  SearchGatherer gatherer(area.search);
  writeOutputs(settings, files, CalendarDate{2026, 12, 24}, {{OutputFormat::modern, "area.html"}}, &gatherer);
  area.page = files.files.at("area.html");
  return area;
}

// A column's values.
std::vector<std::string> valuesOf(const SearchArea& area, SearchColumn column) {
  std::vector<std::string> values;
  // The column is kept in a string of its own because the view below points into it and must not
  // outlive it.
  const std::string whole = searchColumnsOf(area)[static_cast<std::size_t>(column)];
  std::string_view text = whole;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    values.emplace_back(text.substr(0, end));
    // Relies on a newline after every value, the last one too. An empty value is then still a line
    // of its own, which keeps the values in step with the rows.
    text.remove_prefix(end + 1);
  }
  return values;
}

// Each file's words as the area is made ready for the index, read back
// from each word's coded rows: "word" or "word*" for one of the name, in
// the order first met in the area.
std::vector<std::vector<std::string>> wordsOf(const SearchArea& area) {
  // The words are stored the other way round, word by word with the rows that have it. Going
  // through them in order and adding each to its rows turns that into a list for every file, and a
  // file without words keeps an empty list.
  const PreparedSearchArea prepared = prepareSearchArea(area);
  std::vector<std::vector<std::string>> files(area.files);
  for (std::size_t word = 0; word < prepared.wordCount(); ++word) {
    std::uint32_t row = 0;
    bool first = true;
    const std::string_view posting = prepared.posting(word);
    // A number is written in digits of five bits, the lowest first, and 32 is added to a digit
    // when more follow. The number is twice a row, plus 1 if the word is in the name. Row 59 in
    // the name is 119 = 3 * 32 + 23, so its digits are 23 + 32 = 55 and then 3.
    for (std::size_t at = 0; at < posting.size();) {
      std::uint32_t value = 0;
      for (unsigned shift = 0;; shift += 5, ++at) {
        // The checked at() throws if a number runs past the end of the posting, so broken data
        // fails the test instead of being read beyond its end.
        const std::size_t digit = searchDigits.find(posting.at(at));
        value |= static_cast<std::uint32_t>(digit % 32) << shift;
        if (digit < 32) break;
      }
      // The break above leaves before the loop's own step, so the last digit is passed here.
      ++at;
      // The first number holds the row itself, later ones the distance from the row before: rows
      // 0, 3 and 6 are coded as 0, 3 and 3. A distance of 0 would name the same file twice.
      row = first ? value / 2 : row + value / 2;
      EXPECT_TRUE(first || value / 2 > 0) << prepared.word(word) << ": a file once";
      first = false;
      files.at(row).push_back(std::string(prepared.word(word)) + (value % 2 == 1 ? "*" : ""));
    }
  }
  return files;
}

TEST(SearchGatherer, EveryFileWithWhatAResultShowsAndTheWordsOfEveryLine) {
  const WrittenArea area = writeArea();
  ASSERT_EQ(area.search.files, 3U);
  EXPECT_EQ(valuesOf(area.search, SearchColumn::name),
            (std::vector<std::string>{"CAFE.ZIP", "A&B #1%?.ZIP", "CAFE.ZIP"}));
  const std::vector<std::string> descriptions = valuesOf(area.search, SearchColumn::description);
  EXPECT_EQ(descriptions[0], "Caf\xC3\xA9 menus and recipes continued with zeppelin") << "a tab is a blank";
  // The limit is in bytes and counts the three bytes of the ellipsis. This description has 94
  // bytes, 90 of them "x", and the cut has to fall within the run of "x".
  EXPECT_LE(descriptions[1].size(), searchDescriptionStart);
  EXPECT_TRUE(descriptions[1].ends_with("x\xE2\x80\xA6")) << descriptions[1];
  EXPECT_EQ(valuesOf(area.search, SearchColumn::size), (std::vector<std::string>{"2.0 KB", "10 bytes", ""}));
  // Two-digit years land in both centuries: 96 becomes 1996 and 02 becomes 2002. OFF-LINE in the
  // place of a date gives an empty value, not a missing one, so the third file keeps its row in
  // the column.
  EXPECT_EQ(valuesOf(area.search, SearchColumn::date), (std::vector<std::string>{"1996-03-05", "2002-01-15", ""}));
  EXPECT_EQ(valuesOf(area.search, SearchColumn::repeat), (std::vector<std::string>{"", "", "2"}))
      << "the second CAFE.ZIP's row is f-CAFE.ZIP~2";

  // The rows' ids the page's script makes from the names are the page's.
  std::vector<std::string> pageIds;
  // The class is optional so that the row of the file listed as OFF-LINE is matched as well.
  const std::regex rowId("<tr(?: class=\"offline\")? id=\"([^\"]+)\">");
  for (auto at = std::sregex_iterator(area.page.begin(), area.page.end(), rowId); at != std::sregex_iterator(); ++at) {
    pageIds.push_back((*at)[1]);
  }
  EXPECT_EQ(pageIds, (std::vector<std::string>{"f-CAFE.ZIP", "f-A_26B_20_231_25_3F.ZIP", "f-CAFE.ZIP~2"}));

  const auto words = wordsOf(area.search);
  EXPECT_EQ(words[0], (std::vector<std::string>{"cafe*", "zip*", "menus", "and", "recipes", "continued", "with",
                                                "zeppelin"}))
      << "café is a name word already";
  // Looks for a word anywhere in the list, because the order is that of the whole area: "zip" was
  // met first in CAFE.ZIP and so comes before the "a" of this file's own name.
  const auto has = [&](const std::string& word) { return std::ranges::find(words[1], word) != words[1].end(); };
  EXPECT_TRUE(has("a*") && has("zip*"));
  EXPECT_TRUE(has("end")) << "words are found past the start that a result shows";
  EXPECT_EQ(words[2], (std::vector<std::string>{"cafe*", "zip*", "again"}));
}

// A text of exactly the limit stays whole. If anything but blanks follows, three bytes of the
// start give way to the ellipsis, so the result is again exactly the limit. Lines are joined by a
// blank, runs of blanks and tabs become one, and blanks at either end are dropped, as the last
// case shows.
TEST(SearchGatherer, TheStartOfADescriptionEndsInAnEllipsisOnlyWhereMoreOfItFollows) {
  const std::string full(searchDescriptionStart, 'x');
  const std::string cut = std::string(searchDescriptionStart - 3, 'x') + "\xE2\x80\xA6";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{full}, full},
      {{full, "more"}, cut},  // the line's end is a blank past the start
      {{full, "", "  "}, full},
      {{full + " more"}, cut},  // a blank just past the start, then more
      {{full + " \t "}, full},
      {{full + "y"}, cut},
      {{" a \t b", "", "\tc  "}, "a b c"},
  };
  for (const auto& [lines, start] : cases) {
    SCOPED_TRACE(lines.front());
    SearchArea area;
    // The gatherer is a temporary that is gone after this statement; what it gathered stays in the
    // area.
    SearchGatherer(area).add("f-A", "A", 1, "", lines);
    EXPECT_EQ(valuesOf(area, SearchColumn::description), std::vector<std::string>{start});
  }
}

// The search data can be had without reading the listing again, from the JSON list written
// earlier. For that the list must hold all that the gatherer was told in the reading, so both are
// made here in the same call and compared.
TEST(SearchGatherer, AnAreasJsonListGivesWhatItsReadingGave) {
  PageSettings settings;
  settings.sourceFile = "area.lst";
  settings.outputFile = "area.html";
  settings.headerLinesToSkip = 1;
  settings.format = OutputFormat::modern;
  settings.listName = "area";
  settings.listPage = "area.html";
  MemoryFileSystem files;
  files.files[settings.sourceFile] = areaListing;
  SearchArea read;
  SearchGatherer gatherer(read);
  writeOutputs(settings, files, CalendarDate{2026, 12, 24},
               {{OutputFormat::modern, "area.html"}, {OutputFormat::json, "area.json"}}, &gatherer);
  SearchArea again;
  SearchGatherer fromList(again);
  ASSERT_TRUE(gatherSearchList(files.files.at("area.json"), fromList));
  EXPECT_TRUE(again == read);
  EXPECT_EQ(searchColumnsOf(again), searchColumnsOf(read));

  // In order: no text, an array in place of the object, a file with only a name, a file that is a
  // number, and a file whose permalink has no "#" with a row's id.
  for (const char* broken : {"", "[]", "{\"files\":[{\"name\":\"A\"}]}", "{\"files\":[1]}",
                             "{\"files\":[{\"name\":\"A\",\"permalink\":\"a.html\",\"size\":1,\"date\":null,"
                             "\"description\":[]}]}"}) {
    SearchArea none;
    SearchGatherer nothing(none);
    EXPECT_FALSE(gatherSearchList(broken, nothing)) << broken;
  }
}

// A shard's name and data, read back as JSON: dirlumeSearch(NAME,DATA);
nlohmann::json shardData(const std::string& script, const std::string& name) {
  const std::string start = std::string("dirlumeSearch(\"").append(name).append("\",");
  EXPECT_TRUE(script.starts_with(start)) << script.substr(0, 60);
  EXPECT_TRUE(script.ends_with(");\n"));
  // The 3 is the length of the closing ");\n". The checks above do not stop the test, so for a
  // script of another shape the parse may throw as well.
  return nlohmann::json::parse(script.substr(start.size(), script.size() - start.size() - 3));
}

// The lines of a record shard, unpacked.
std::vector<std::string> recordLines(const std::map<std::string, std::string>& shards, const std::string& name) {
  const std::string packed = shardData(shards.at(name + ".js"), name).get<std::string>();
  const std::optional<std::string> text = unpackedText(packed, 1 << 24);
  EXPECT_TRUE(text.has_value()) << name;
  std::vector<std::string> lines;
  // A shard that cannot be unpacked has already failed the check above. The empty text then gives
  // no lines, and the caller's comparison fails too instead of reading a missing value.
  const std::string whole = text.value_or("");
  std::string_view rest = whole;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  return lines;
}

SearchArea searchArea(std::string name, std::string title,
                      const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>& files) {
  SearchArea area;
  // The page's name has to be made before the next line moves the name away.
  area.page = name + ".html";
  area.name = std::move(name);
  area.title = std::move(title);
  SearchGatherer gatherer(area);
  for (const auto& [file, description, lines] : files) {
    // The description counts only for a file given without lines. Size and date are the same for
    // all files, which is why the record shards below show "2.0 KB" and "1996-03-05" throughout.
    gatherer.add("f-" + file, file, 2048, "1996-03-05", lines.empty() ? std::vector<std::string>{description} : lines);
  }
  return area;
}

// Build and page must count alike, or the page would load a shard that lacks the word. With 32
// buckets "ca" is 3166 % 32 = 30, "c" is 99 % 32 = 3, and "__" is 3040 = 95 * 32, so bucket 0.
TEST(SearchShards, TheBucketOfAKeyIsTheOneThePageCounts) {
  // As search.js counts: ((99 * 31) + 97) % 32 for "ca".
  EXPECT_EQ(searchBucket("ca"), (99U * 31 + 97) % searchBuckets);
  EXPECT_EQ(searchBucket("c"), 99U % searchBuckets);
  EXPECT_EQ(searchBucket("__"), (95U * 31 + 95) % searchBuckets);
}

// The first area's name that ends a group, and one that does not.
std::pair<std::string, std::string> groupNames() {
  std::string ends;
  std::string goesOn;
  // Runs until both kinds are found, and names of the kind found first are overwritten on the way.
  // If area0 to area4 go on and area5 is the first to end a group, the pair is area5 and area4.
  // The names are found by asking, so the test does not depend on where the groups end.
  for (int n = 0; ends.empty() || goesOn.empty(); ++n) {
    const std::string name = "area" + std::to_string(n);
    (endsSearchGroup(name) ? ends : goesOn) = name;
  }
  return {ends, goesOn};
}

TEST(SearchShards, WordsByTheirFirstLettersFilesByAreaAndRowsRecordsByGroupsOfAreas) {
  const auto [ends, goesOn] = groupNames();
  std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> bulk;
  // Ten rows more than a shard holds, so that the area is parted into a full shard and one of ten
  // rows. The names G0 to G59 must all fall in the first part, which needs at least 60 rows in a
  // shard.
  const std::size_t games = searchRowsPerShard + 10;
  for (std::size_t row = 0; row < games; ++row) {
    const std::string name = row < 60 ? "G" + std::to_string(row) : "H";
    bulk.emplace_back(name, row % 3 == 0 ? "bulk" : "", std::vector<std::string>{});
  }
  // goesOn and ends make one group, the next area begins another; ends is
  // an area of shards of its own.
  const std::vector<SearchArea> areas = {
      searchArea(goesOn, "Utilities & <Tools>",
                 {{"CAFE.ZIP", "menus", {}}, {"MENU.ARJ", "", {"Cafe calendar", "</script> \"q\" \\ \xE2\x80\xA8"}}}),
      searchArea(ends, "Games", bulk),
      searchArea("last", "Last", {{"ZZ.ZIP", "cafe", {}}}),
      searchArea("after", "After", {{"AA.ZIP", "", {}}}),
  };
  const auto shards = searchShards(areas);

  // After its count of files an area has the place of its first shard in the list of shards, and
  // the row in that shard where it begins. "after" has 3 and 1: it shares the fourth shard with
  // "last", whose single file takes row 0.
  const nlohmann::json list = shardData(shards.at("areas.js"), "areas");
  EXPECT_EQ(list["areas"], nlohmann::json::parse(R"([[")" + goesOn + R"(","Utilities & <Tools>",")" + goesOn +
                                                 R"(.html",2,0,0,0],[")" + ends + R"(","Games",")" + ends + ".html\"," +
                                                 std::to_string(games) + R"(,1,0,0],["last","Last","last.html",1,3,0,0],)" +
                                                 R"(["after","After","after.html",1,3,1,0]])"));
  // The number beside a shard's name is its count of rows, and a shard of several areas is named
  // after the first of them, as r-last.0 is.
  EXPECT_EQ(list["shards"], nlohmann::json::parse(R"([["r-)" + goesOn + R"(.0",2],["r-)" + ends + ".0\"," +
                                                  std::to_string(searchRowsPerShard) + R"(],["r-)" + ends +
                                                  R"(.1",10],["r-last.0",2]])"));
  EXPECT_EQ(list["rows"], searchRowsPerShard);
  EXPECT_EQ(list["of"], searchBuckets);
  std::size_t wordShards = 0;
  for (const auto& bucket : list["buckets"]) {
    EXPECT_TRUE(shards.contains("w-" + std::to_string(bucket.get<int>()) + ".js")) << bucket;
    ++wordShards;
  }
  // The sum also shows that no word shard is written without being named in the buckets.
  EXPECT_EQ(wordShards + 1 + 4, shards.size()) << "the word shards, areas.js and the records' shards";
  // Different keys can fall in one bucket, so a shard may hold words of other keys, and only those
  // of the key asked for are kept. An entry is a word, a blank and its rows.
  const auto words = [&](std::string_view key) {
    const std::string name = "w-" + std::to_string(searchBucket(key));
    const std::string text = shardData(shards.at(name + ".js"), name).get<std::string>();
    // The entries of the key.
    std::vector<std::string> entries;
    std::string_view rest = text;
    while (!rest.empty()) {
      // The last entry has no comma after it, so the end is held to the length of the text here,
      // and again where the entry is removed.
      const std::size_t end = std::min(rest.find(','), rest.size());
      const std::string_view entry = rest.substr(0, end);
      if (searchKey(entry.substr(0, entry.find(' '))) == key) entries.emplace_back(entry);
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return entries;
  };
  // cafe: in the first file's name (row 0 * 2 + 1) and the second's
  // description (1 row on, * 2), then in the third area's first row.
  EXPECT_EQ(words("ca"), (std::vector<std::string>{"cafe 012;20", "calendar 02"}));
  // Every third row: the first row, then three rows on each time.
  const std::vector<std::string> bulkWords = words("bu");
  ASSERT_EQ(bulkWords.size(), 1U);
  // The first digit is how many areas on this one is, 1 after the first area. Then come 0 for row
  // 0 and 6 for each step of three rows: 3 * 2, with nothing added since the word is not in the
  // name.
  EXPECT_TRUE(bulkWords[0].starts_with("bulk 10666")) << bulkWords[0];
  // g59 in row 59's name: 118 + 1 = 3 * 32 + 23, the low digit first
  // (searchDigits[32 + 23]).
  EXPECT_EQ(words("g5").back(), "g59 1T3");

  // A record shard goes column by column, not file by file: all names, then all descriptions,
  // sizes, dates and repeats. Two files with five columns give ten lines.
  EXPECT_EQ(recordLines(shards, "r-" + goesOn + ".0"),
            (std::vector<std::string>{"CAFE.ZIP", "MENU.ARJ", "menus", "Cafe calendar </script> \"q\" \\ \xE2\x80\xA8",
                                      "2.0 KB", "2.0 KB", "1996-03-05", "1996-03-05", "", ""}));
  const std::vector<std::string> bulkFirst = recordLines(shards, "r-" + ends + ".0");
  ASSERT_EQ(bulkFirst.size(), searchRowsPerShard * searchColumnCount);
  EXPECT_EQ(bulkFirst[0], "G0");
  // One full column on from the first name is the description of row 0, and 0 % 3 is 0, so it is
  // "bulk".
  EXPECT_EQ(bulkFirst[searchRowsPerShard], "bulk");
  const std::vector<std::string> bulkLast = recordLines(shards, "r-" + ends + ".1");
  ASSERT_EQ(bulkLast.size(), 10U * searchColumnCount);
  EXPECT_EQ(bulkLast[0], "H") << "the rows on from the first part's";
  EXPECT_EQ(bulkLast[10], searchRowsPerShard % 3 == 0 ? "bulk" : "");
  EXPECT_EQ(recordLines(shards, "r-last.0"),
            (std::vector<std::string>{"ZZ.ZIP", "AA.ZIP", "cafe", "", "2.0 KB", "2.0 KB", "1996-03-05", "1996-03-05", "", ""}))
      << "a small area after a parted one begins a shard";
  for (const auto& [name, script] : shards) {
    EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos) << name << ": U+2028 escaped, as a script needs";
  }
}

// A word's files grow area by area: in a few areas they are short, in
// many they are long, and every area's rows stay in its entry.
TEST(SearchShards, AWordInManyAreasKeepsTheRowsOfEach) {
  for (const std::size_t count : {1U, 4U, 12U}) {
    std::vector<SearchArea> areas;
    std::string expected = "zoo 03";  // area 0, row 1 in the name
    for (std::size_t area = 0; area < count; ++area) {
      // Row 0 lacks the word, and row 1 has it in both name and description but is coded once, as
      // 1 * 2 + 1 = 3. Every further area is one on from the one before, so it adds ";13".
      areas.push_back(searchArea(std::string("a").append(std::to_string(area)), "A",
                                 {{"X.ZIP", "", {}}, {"ZOO.ZIP", "zoo", {}}}));
      if (area > 0) expected += ";13";
    }
    const auto shards = searchShards(areas);
    const std::string name = std::string("w-").append(std::to_string(searchBucket("zo")));
    const std::string text = shardData(shards.at(name + ".js"), name).get<std::string>();
    // Commas around the text and around the entry looked for make only a whole entry match, even
    // where it is the first or last one.
    const std::string entries = std::string(",").append(text).append(",");
    EXPECT_NE(entries.find(std::string(",").append(expected).append(",")), std::string::npos)
        << count << " areas: " << text;
  }
}

// Files are told by the form of their names alone. A "w-" needs a number after it, an "r-" needs a
// name without a slash, and a text file needs something before ".txt". A blank, a leading dot or
// anything after the ending rules a name out.
TEST(SearchShards, OnlyTheSearchFoldersOwnNamesAreItsFiles) {
  for (const char* name : {"areas.js", "w-0.js", "w-31.js", "r-utils.0.js", "r-old-area-2.js", "utils.txt"}) {
    EXPECT_TRUE(isSearchFileName(name)) << name;
  }
  for (const char* name : {"index.html", "w-.js", "w-x.js", "r-.js", "r-a/b.js", "notes.md", ".txt", "areas.js~",
                           ".w-1.js.tmp", "a b.txt"}) {
    EXPECT_FALSE(isSearchFileName(name)) << name;
  }
}

TEST(SearchPage, ItsOwnScriptTheIndexWithoutScriptsAndTheDescriptionInItsHead) {
  // The board's name holds "&" and "<" so that the fragments below show it escaped both in text
  // and inside an attribute.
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
  // The name is cut before it is escaped: the 14 characters of "Lantern & <Co>" stay, though they
  // take 24 once escaped. The blanks in front of the part left out go too.
  const std::string xml = openSearchDescription("Lantern & <Co>  Night Owls", "https://bbs.example.org/www/");
  EXPECT_NE(xml.find("<ShortName>Lantern &amp; &lt;Co&gt;</ShortName>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("template=\"https://bbs.example.org/www/search.html?q={searchTerms}\""), std::string::npos);
  // With or without a slash at the end of the board's address, exactly one stands before
  // search.html.
  EXPECT_NE(openSearchDescription("B", "https://bbs.example.org").find("https://bbs.example.org/search.html?q="),
            std::string::npos);
}

}  // namespace
}  // namespace dirlume

