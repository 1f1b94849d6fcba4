// The pieces of the machine-readable outputs: JSON strings, an area's JSON
// list and site.json, the window of new files, the feed's addresses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "render/feed/atom_feed.h"
#include "render/file_records.h"
#include "render/json/json_digits.h"
#include "render/json/json_list.h"
#include "render/json/json_text.h"
#include "render/json/listing_json.h"
#include "render/link_address.h"
#include "render/new_files.h"
#include "render/pcboard_text.h"
#include "support/memory_streams.h"

namespace dirlume {
namespace {

TEST(JsonString, EscapesWhatJsonAsksAndReplacesBrokenUtf8) {
  // Broken UTF-8 is replaced byte by byte: the cut sequence of two bytes and the overlong one each
  // give two U+FFFD. A well-formed sequence for a character that is not wanted, such as U+FFFF or
  // U+0085, gives a single U+FFFD for the whole sequence.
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

// A file as a reader tells it: the first description line with the file,
// the lines after it.
struct ToldFile {
  ListedFile file;
  // Views, not copies: the text they point to must outlive the ToldFile. String literals do, and a
  // built string has to be declared before the files that use it.
  std::vector<std::string_view> more = {};
};

// Plays the part of the listing reader: start, later description lines, end, for one file after
// another. The list and the record maker are both driven through here, so a difference between
// their results cannot come from the events.
void tell(ListingEvents& events, const std::vector<ToldFile>& files) {
  for (const ToldFile& told : files) {
    events.fileStart(told.file);
    for (std::string_view line : told.more) events.descriptionLine(line);
    events.fileEnd();
  }
}

// The whole list of `files`, written as a build or `convert` writes it.
std::string jsonListOf(const PageSettings& settings, const std::vector<ToldFile>& files,
                       const ListingSummary& summary) {
  // Outside the inner block, because the bytes are read after the list and its writer are gone.
  SinkRecord written;
  {
    OutputWriter file(std::make_unique<MemorySink>(written));
    const std::unique_ptr<ListingOutput> list = jsonList(file, settings);
    list->start();
    // The events are asked for after start() and used before finish(), which takes the totals that
    // stand behind the files in the list.
    ListingEvents* const events = list->events();
    // ASSERT_NE cannot be used in a function that returns a value, so the check is an EXPECT_NE
    // and the condition below keeps a null pointer from being used.
    EXPECT_NE(events, nullptr);
    if (events != nullptr) tell(*events, files);
    list->finish(summary);
    file.close();
  }
  return written.bytes;
}

// What the records of the same files say, as the list's lines should.
std::vector<FileRecord> recordsOf(const PageSettings& settings, const std::vector<ToldFile>& files) {
  struct Kept final : FileListener {
    // Copies the record, since the reference is only handed over for the length of this call as
    // far as this listener is concerned.
    void file(const FileRecord& record) override { records.push_back(record); }
    std::vector<FileRecord> records;
  } kept;
  FileRecordMaker maker(settings, kept);
  tell(maker, files);
  return kept.records;
}

// The texts and the link of a record as the page's own helpers make them
// from the listing's bytes, one at a time: what the tables must agree with.
void expectPlainTexts(const FileRecord& record, const ToldFile& told, const PageSettings& settings) {
  // One string serves all the calls and is not cleared between them, so these checks rely on
  // appendPlainText leaving just the new text in it, whatever its name suggests.
  std::string text;
  appendPlainText(text, told.file.name, settings.charset, true);
  EXPECT_EQ(record.name, text);
  std::vector<std::string> lines;
  appendPlainText(text, told.file.description, settings.charset, true);
  // An empty first description line is dropped, so in "second is first" the following line takes
  // its place. The later lines below are kept even when they are empty.
  if (!text.empty()) lines.push_back(text);
  for (std::string_view line : told.more) {
    // Later lines lose their trailing blanks alone, which keeps the indent that the listing gave
    // them.
    appendPlainText(text, line, settings.charset, true, PlainBlanks::trailing);
    lines.push_back(text);
  }
  EXPECT_EQ(record.description, lines);
  // Needed because the next call is conditional. Without it, a file whose date was understood
  // would be compared with its last description line.
  text.clear();
  // The date column's own text is expected where it gave no date and the file is not offline:
  // "13-45-96" is kept, while "DELETED" or "OFF-LINE" is already told by the offline flag.
  if (!told.file.listed && !told.file.offline) appendPlainText(text, told.file.date, settings.charset, true);
  EXPECT_EQ(record.listedDate, text);
  std::string link;
  // A file that is offline, unavailable or without a name has an empty link, not even the prefix.
  if (!told.file.offline && !told.file.unavailable && !told.file.name.empty()) {
    link = encodedLinkPrefix(settings.fileLinkPrefix);
    if (told.file.diskName.empty()) {
      appendLinkName(link, told.file.name, settings.linkCase, settings.charset);
    } else {
      // A name found on disk goes into the link with its case as it stands, whatever linkCase
      // says: "Ondisk.ZIP" in the listing is linked as "OnDisk.Zip".
      appendLinkName(link, told.file.diskName, LinkCase::asIs, settings.charset);
    }
  }
  EXPECT_EQ(record.link, link);
}

// Builds the JSON object a record should give. Link, size and date are always present and null
// when unknown; permalink, listedDate, available, sha256, new and downloads are left out when
// there is nothing to say. An nlohmann::json object compares without regard to the order of its
// members, so the order needs a check of its own.
nlohmann::json expectedLine(const FileRecord& record, std::string_view rowPage) {
  nlohmann::json line = {{"name", record.name}};
  line["link"] = record.link.empty() ? nlohmann::json() : nlohmann::json(record.link);
  // The row's address within its page. An empty rowPage means that no permalink may be in the
  // list.
  if (!rowPage.empty()) line["permalink"] = std::string(rowPage).append(1, '#').append(record.anchor);
  line["size"] = record.size ? nlohmann::json(*record.size) : nlohmann::json();
  line["date"] = record.date ? nlohmann::json(isoDateText(*record.date)) : nlohmann::json();
  if (!record.listedDate.empty()) line["listedDate"] = record.listedDate;
  line["offline"] = record.offline;
  if (record.unavailable) line["available"] = false;
  if (!record.sha256.empty()) line["sha256"] = record.sha256;
  if (record.markedNew) line["new"] = true;
  if (record.downloads) line["downloads"] = *record.downloads;
  line["description"] = record.description;
  return line;
}

TEST(AreaJson, OneFilePerLineAndTheCountsAfterThem) {
  PageSettings settings;
  settings.fileLinkPrefix = "files/";
  settings.format = OutputFormat::json;
  settings.listName = "utils";
  settings.pageTitle = "Utilities";
  settings.listPage = "utils.html";
  const std::vector<ToldFile> files = {
      {{"ARJ.EXE", "1000", "01-15-96", "Packer", CalendarDate{1996, 1, 15}, 1000}, {"v2.41"}},
      {{"gone.zip", "", "DELETED", "", std::nullopt, std::nullopt, true}},
  };
  // Pins the layout as well as the values: one file to a line, with the comma at the start of the
  // following line instead of the end of the previous one. The totals are the ones passed in,
  // written after the files.
  EXPECT_EQ(jsonListOf(settings, files, {2, 1000, CalendarDate{1996, 1, 15}}),
            "{\"name\":\"utils\",\"title\":\"Utilities\",\"page\":\"utils.html\",\n"
            "\"files\":[\n"
            "{\"name\":\"ARJ.EXE\",\"link\":\"files/arj.exe\",\"size\":1000,\"date\":\"1996-01-15\","
            "\"offline\":false,\"description\":[\"Packer\",\"v2.41\"]}\n"
            ",{\"name\":\"gone.zip\",\"link\":null,\"size\":null,\"date\":null,\"offline\":true,"
            "\"description\":[]}\n"
            "],\n"
            "\"count\":2,\"bytes\":1000,\"newest\":\"1996-01-15\"}\n");

  // An area without a summary must give null for count, bytes and newest, so it can be told from
  // an area with no files. An area with a summary but no date has null for newest alone.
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

// Each line of the list, written from the listing's bytes (beside a page or
// alone), says what the file's record says: the same decoding, codes,
// macros, blanks, escapes and links, in every charset.
TEST(AreaJson, EachLineSaysWhatTheRecordSays) {
  using namespace std::string_view_literals;
  // Declared before `files`, which refers to it by view. With more than 40,000 bytes it is far
  // longer than the other texts here.
  const std::string longLine = std::string(2000, 'w') + "\"\\@X1F" + std::string(40000, '\xFF') + "  end  ";
  // The sv suffix keeps the length of texts with a zero byte inside; as plain literals they would
  // end at that byte. The entry "arj.exe" comes to the same name as the first file apart from
  // case, so the anchors of such names are compared too, through the permalinks of the modern
  // settings.
  const std::vector<ToldFile> files = {
      {{"  @X0FArj@X07.EXE  ", "1000", "01-15-96", "  @X1FPacker@X07 \"fast\" \\ tool  @X07 ",
        CalendarDate{1996, 1, 15}, 1000},
       {"  | indented  ", "", "@MORE@@CLS@", "@X0G @X @ and @USER@ end@X"}},
      {{"a\"b\\c.zip", "12", "13-45-96", "   ", std::nullopt, 12}, {"second is first"}},
      {{"ctl\x01\x1F\x7F\0x.txt"sv, "", "  ", "zero\0 \0"sv, std::nullopt, std::nullopt}},
      {{"hi\xE9\x80\x85\x9B\xFF.txt", "", "OFF-LINE", "\xC3\xA9t\xC3 \xF0\x9F\x98\x80 \xC2\x85\xEF\xBF\xBF \xED\xA0\x80",
        std::nullopt, std::nullopt, true}},
      {{"Ondisk.ZIP", "5", "02-01-96", "on disk", CalendarDate{1996, 2, 1}, 5, false, true, 42, "OnDisk.Zip", false,
        "ab12"}},
      {{"missing.zip", "5", "02-01-96", "", CalendarDate{1996, 2, 1}, 5, false, false, std::nullopt, "", true}},
      {{"", "", "", "no name", std::nullopt, std::nullopt}},
      {{"arj.exe", "1", "01-15-96", "again", CalendarDate{1996, 1, 15}, 1}, {"", "  "}},
      // Texts of more than a block of sixteen bytes, with quotes,
      // backslashes, codes and bytes beyond ASCII at a block's last and
      // first bytes, and a line that may take more than the list's buffer.
      {{"a-name-longer-than-sixteen\"bytes.zip", "7", "03-04-96", "0123456789abcde\"0123456789abcdef\\@X0Fx\xE9yz  ",
        CalendarDate{1996, 3, 4}, 7},
       {longLine, "   0123456789abcd\x01@USER@ 0123456789abcdefghijk  "}},
  };
  struct Setting {
    Charset charset;
    LinkCase linkCase;
    OutputFormat format;
    std::string_view prefix;
    std::string_view page;  // the list's page; none for `convert`
  };
  // UTF-8 and ISO 8859-1 are each tried twice, once alone as JSON and once beside a modern page,
  // because the permalink depends on the page. The prefixes bring in a stray percent sign, a
  // quote, a blank and a byte above 127, which the link has to encode before JSON escapes it.
  const Setting settingsTried[] = {
      {Charset::cp437, LinkCase::lower, OutputFormat::json, "files/", ""},
      {Charset::utf8, LinkCase::asIs, OutputFormat::json, "https://b.example/dl?a=1&b=%zz \"x\"/", ""},
      {Charset::utf8, LinkCase::asIs, OutputFormat::modern, "https://b.example/dl?a=1&b=%zz \"x\"/", "area #1.html"},
      {Charset::iso8859_1, LinkCase::lower, OutputFormat::json, "\xE9/", ""},
      {Charset::iso8859_1, LinkCase::lower, OutputFormat::modern, "\xE9/", "area #1.html"},
      {Charset::cp1252, LinkCase::asIs, OutputFormat::classic, "", "area.html"},
      {Charset::cp866, LinkCase::lower, OutputFormat::json, "/", ""},
      // A prefix longer than the block the link's start is copied in.
      {Charset::cp437, LinkCase::asIs, OutputFormat::json,
       "https://downloads.board.example/areas/utilities/files/of/this/area/\"a\"/", ""},
  };
  for (const Setting& tried : settingsTried) {
    SCOPED_TRACE(std::string(nameOf(tried.charset)) + " " + std::string(tried.prefix));
    PageSettings settings;
    settings.charset = tried.charset;
    settings.linkCase = tried.linkCase;
    settings.format = tried.format;
    settings.fileLinkPrefix = tried.prefix;
    settings.listName = "area";
    settings.pageTitle = "Area \"A\"";
    settings.listPage = tried.page;
    // Nine files, and 1000 + 12 + 5 + 1 + 7 = 1025 bytes. The 5 bytes of the unavailable file are
    // not in the sum.
    const std::string list = jsonListOf(settings, files, {9, 1025, CalendarDate{1996, 3, 4}});
    // Throws on malformed JSON or invalid UTF-8, which fails the test before any line is compared.
    const nlohmann::json parsed = nlohmann::json::parse(list);
    const std::vector<FileRecord> records = recordsOf(settings, files);
    // Only a modern page gives its rows addresses to link to. The classic setting names a page
    // too, but no permalink is expected there.
    const std::string rowPage = tried.format == OutputFormat::modern ? settings.listPage : std::string();
    // An ASSERT, because the loop below uses the same index for the list, the records and the
    // files.
    ASSERT_EQ(parsed.at("files").size(), records.size());
    for (std::size_t at = 0; at < records.size(); ++at) {
      SCOPED_TRACE(records[at].name);
      // The record is first checked against the plain helpers and then used as the measure for the
      // list, so an error shared by the record and the list still shows.
      expectPlainTexts(records[at], files[at], settings);
      EXPECT_EQ(parsed["files"][at], expectedLine(records[at], rowPage));
    }
    // The members in the order the list has always written them.
    EXPECT_NE(list.find("\"offline\":false,\"sha256\":\"ab12\",\"new\":true,\"downloads\":42,"), std::string::npos);
  }
}

// The list's dates by the table of digit pairs, as every other output
// writes them.
TEST(AreaJson, DatesAsIsoDateCharsWritesThem) {
  // Includes the first and last years of four digits, and two years outside them, 10000 and -5,
  // where the two writers must still agree.
  const CalendarDate dates[] = {{0, 1, 1}, {1996, 1, 15}, {2079, 12, 31}, {9999, 9, 9}, {10000, 1, 1}, {-5, 1, 1}};
  std::vector<CalendarDate> tried(std::begin(dates), std::end(dates));
  // Steps through the years with changing months and days: 1995 gives month 1 + 3 and day 1 + 11,
  // so 1995-04-12. Month and day stay in 1 to 12 and 1 to 31, but the day need not exist in that
  // month, since just the digits are compared.
  for (int year = 0; year <= 9999; year += 7) tried.push_back({year, 1 + year % 12, 1 + year % 31});
  for (const CalendarDate& date : tried) {
    const std::array<char, 10> expected = isoDateChars(date);
    std::array<char, 10> written{};
    // The function must return the position after the tenth character, so that a caller can go on
    // writing from there.
    EXPECT_EQ(putIsoDate(written.data(), date), written.data() + written.size());
    EXPECT_EQ(written, expected) << date.year << "-" << date.month << "-" << date.day;
  }
}

TEST(NewFiles, TheWindowIncludesItsFirstDayAndTheBuildDateAndNothingAfter) {
  const CalendarDate built{2026, 3, 1};
  struct Case {
    std::optional<CalendarDate> date;
    int days;
    bool isNew;
  };
  // Thirty days before 1 March 2026 is 30 January, as February has 28 days that year, so 30
  // January is in and 29 January is out. From 29 February 2024 it is 731 days, within 800. A
  // window of 0 days holds the build date alone. A date after the build and a missing date are
  // never new.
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
  // The host comes without user name and port. Another scheme than http or https, or an empty
  // host, gives no value.
  EXPECT_EQ(urlHost("https://bbs.example.org/files/"), "bbs.example.org");
  EXPECT_EQ(urlHost("http://user@bbs.example.org:8080"), "bbs.example.org");
  EXPECT_EQ(urlHost("ftp://bbs.example.org/"), std::nullopt);
  EXPECT_EQ(urlHost("https:///x"), std::nullopt);
  // The base is taken as a folder even without its final slash, so "www" is kept. A link starting
  // with "/" replaces the whole path, one starting with "//" takes over just the scheme, and a
  // link with a scheme of its own stays as it is.
  EXPECT_EQ(absoluteLink("https://b.example/www", "files/a.zip"), "https://b.example/www/files/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "/dl/a.zip"), "https://b.example/dl/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "ftp://f.example/a.zip"), "ftp://f.example/a.zip");
  EXPECT_EQ(absoluteLink("https://b.example/www/", "//cdn.example/a.zip"), "https://cdn.example/a.zip");
  // The "://" stands inside the query, behind a "?", so it must not be taken for a scheme of the
  // link itself.
  EXPECT_EQ(absoluteLink("https://b.example/www/", "get?u=http://x/a.zip"), "https://b.example/www/get?u=http://x/a.zip");
  // An address that is already encoded must not be encoded again: "%23" stays and does not become
  // "%2523".
  EXPECT_EQ(absoluteLink("https://b.example/www/", "new%231.html"), "https://b.example/www/new%231.html");

  // A title with what XML forbids, should it get this far: U+FFFD.
  const std::string odd = atomFeed({"B\xEF\xBF\xBF\xC2\x85\x01", "https://b.example/", "n.xml", "", {2026, 3, 1}}, {});
  EXPECT_NE(odd.find("<title>B\xEF\xBF\xBD\xEF\xBF\xBD \xE2\x80\x93 new files</title>"), std::string::npos) << odd;

  const std::vector<NewFile> files = {
      {"utils", "Utils & Tools", "utils.html", {"a&b.zip", "files/a%26b.zip", 10, CalendarDate{2026, 2, 1}, false, {"<new>", "two"}}}};
  const std::string feed = atomFeed({"Board", "https://bbs.example.org/", "new.xml", "new.html", {2026, 3, 1}}, files);
  // The id is made of the host, the file's own date, the area's name and the encoded file name.
  // The build date, 2026-03-01 here, is not part of it, so building the feed again on another day
  // gives the same id and feed readers do not show the file as new.
  EXPECT_NE(feed.find("<id>tag:bbs.example.org,2026-02-01:utils/a%26b.zip</id>"), std::string::npos) << feed;
  EXPECT_NE(feed.find("<title>a&amp;b.zip</title>"), std::string::npos);
  EXPECT_NE(feed.find("<link href=\"https://bbs.example.org/files/a%26b.zip\"/>"), std::string::npos);
  // The description lines are joined by a line feed, and their angle brackets are escaped so that
  // they stay text.
  EXPECT_NE(feed.find("<summary type=\"text\">&lt;new&gt;\ntwo</summary>"), std::string::npos);
  // The file has a date but no time of day, so midnight UTC is written to make the full timestamp
  // that Atom requires.
  EXPECT_NE(feed.find("<updated>2026-02-01T00:00:00Z</updated>"), std::string::npos);
  EXPECT_NE(feed.find("label=\"Utils &amp; Tools\""), std::string::npos);
}

}  // namespace
}  // namespace dirlume
