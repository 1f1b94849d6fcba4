// The rows' ids: names that the table of ids met must tell apart by more
// than their start, and the records of a reading taking the ids of the
// page's rows, or making the same ones where no page gives rows ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/classic/classic_page.h"
#include "render/json/json_list.h"
#include "render/modern/modern_page.h"
#include "render/outputs.h"
#include "render/row_ids.h"
#include "support/memory_streams.h"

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

// Every byte at every place of names of the lengths told apart in words:
// kept as it is or written "_" and two hex digits, as a byte at a time would.
TEST(RowIdsMet, EachByteKeptOrEscapedAtEveryPlaceOfTheName) {
  const auto idOf = [](const std::string& name) {
    std::string id = "f-";
    for (const char c : name) {
      const auto byte = static_cast<unsigned char>(c);
      const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                        byte == '-' || byte == '.';
      if (kept) {
        id += c;
      } else {
        constexpr char hex[] = "0123456789ABCDEF";
        id += '_';
        id += hex[byte >> 4];
        id += hex[byte & 0xF];
      }
    }
    return id;
  };
  for (const std::size_t length : {1, 3, 4, 5, 7, 8, 9, 12, 16, 17, 24}) {
    for (std::size_t place = 0; place < length; ++place) {
      RowIds ids;
      for (int byte = 0; byte < 256; ++byte) {
        std::string name(length, 'a' + static_cast<char>(place % 26));
        name[place] = static_cast<char>(byte);
        name[length - 1 - place] = static_cast<char>(byte ^ 0x80);  // a second byte, its high bit flipped
        ASSERT_EQ(ids.next(name), idOf(name)) << "length " << length << ", place " << place << ", byte " << byte;
      }
    }
  }
}

// The kept ids past the table's growth, a count beyond what a byte holds,
// and an id longer than a byte's length, met again and again.
TEST(RowIdsMet, EveryIdKnownAgainAfterTheTableGrowsWithItsCount) {
  // Joined by appends (GCC 12 warns falsely on operator+ of a literal).
  const auto joined = [](std::string_view first, std::string_view second, std::string_view third = {}) {
    return std::string(first).append(second).append(third);
  };
  RowIds ids;
  const std::string longName(300, 'L');
  const std::string longerName(301, 'L');
  EXPECT_EQ(ids.next(longName), joined("f-", longName));
  EXPECT_EQ(ids.next(longerName), joined("f-", longerName));
  constexpr int names = 5000;  // the table grows several times
  for (int name = 0; name < names; ++name) ids.next(joined("N", std::to_string(name)));
  for (int name = 0; name < names; ++name) {
    ASSERT_EQ(ids.next(joined("N", std::to_string(name))), joined("f-N", std::to_string(name), "~2"));
  }
  EXPECT_EQ(ids.next(longName), joined("f-", longName, "~2"));
  EXPECT_EQ(ids.next(longerName), joined("f-", longerName, "~2"));
  EXPECT_EQ(ids.next("OFTEN.ZIP"), "f-OFTEN.ZIP");
  for (int times = 2; times <= 600; ++times) {
    ASSERT_EQ(ids.next("OFTEN.ZIP"), joined("f-OFTEN.ZIP~", std::to_string(times)));
  }
  EXPECT_EQ(ids.next("N7"), "f-N7~3");
}

struct RecordIds final : FileListener {
  std::vector<std::string> ids;
  void file(const FileRecord& record) override { ids.push_back(record.anchor); }
};

struct Read {
  std::string page;  // every page, one after the other
  std::vector<std::string> recordIds;
};

// With `records`, the records of the same reading take the page's ids;
// `pageFiles` splits the modern page into numbered pages.
Read readWithRecords(OutputFormat format, const std::string& listingText, bool records = true,
                     std::size_t pageFiles = 0) {
  PageSettings settings;
  settings.format = format;
  settings.pageTitle = "Files";
  settings.pageFiles = pageFiles;
  SinkRecord sink;
  std::vector<std::unique_ptr<SinkRecord>> more;
  Read read;
  {
    OutputWriter file(std::make_unique<MemorySink>(sink));
    const CalendarDate today{2026, 12, 25};
    const std::unique_ptr<ListingOutput> page = format == OutputFormat::modern
                                                    ? modernPage(file, settings, today)
                                                    : classicPage(file, settings, today);
    ListingOutput* const outputs[] = {page.get()};
    RecordIds told;
    ListingReader listing(std::make_unique<MemorySource>(listingText, 7));
    page->start();
    page->finish(readIntoOutputs(settings, Reading{}, listing, outputs, records ? &told : nullptr));
    file.close();
    page->writeMorePages([&](const std::string&) {
      return std::make_unique<OutputWriter>(std::make_unique<MemorySink>(*more.emplace_back(std::make_unique<SinkRecord>())));
    });
    read.recordIds = told.ids;
  }
  read.page = sink.bytes;
  for (const auto& page : more) read.page.append(page->bytes);
  return read;
}

// Each row's id on the page, and the name its cell shows.
std::vector<std::pair<std::string, std::string>> rowsOf(const std::string& page) {
  std::vector<std::pair<std::string, std::string>> rows;
  const std::regex row("<tr[^>]* id=\"([^\"]*)\"><td class=\"name\"><a href=\"([^\"]*)\">([^<]*)</a></td>");
  for (auto at = std::sregex_iterator(page.begin(), page.end(), row); at != std::sregex_iterator(); ++at) {
    EXPECT_EQ((*at)[2], (*at)[3]) << "the link of the row of " << (*at)[1];
    rows.emplace_back((*at)[1], (*at)[3]);
  }
  return rows;
}

TEST(RowIdsRead, RecordsTakeTheIdsOfThePageRowsOrMakeTheSame) {
  //                                 1         2         3
  //                        123456789012345678901234567890123
  const std::string listing = "ONE.ZIP           100  01-15-96 first\r\n"
                              "CAF\x82.ZIP          200  02-15-96 cafe\r\n"
                              "ONE.ZIP           300  03-15-96 again\r\n"
                              "one.zip           400  04-15-96 lower\r\n"
                              "CAF\x82.ZIP          500  05-15-96 cafe again\r\n";
  const std::vector<std::string> ids = {"f-ONE.ZIP", "f-CAF_C3_A9.ZIP", "f-ONE.ZIP~2", "f-one.zip",
                                        "f-CAF_C3_A9.ZIP~2"};
  const Read modern = readWithRecords(OutputFormat::modern, listing);
  EXPECT_EQ(modern.recordIds, ids);
  std::vector<std::string> rowIds;
  const std::regex rowId("<tr[^>]* id=\"([^\"]*)\"");
  for (auto at = std::sregex_iterator(modern.page.begin(), modern.page.end(), rowId); at != std::sregex_iterator();
       ++at) {
    rowIds.push_back((*at)[1]);
  }
  EXPECT_EQ(rowIds, ids) << "the records link to the page's rows";
  EXPECT_EQ(readWithRecords(OutputFormat::classic, listing).recordIds, ids) << "made without a page's ids";
}

// Appends the line of the `file`th file of a listing, `name` (its size and a
// description whose length varies from row to row), and the id its row is
// to get, counting in `met` how often the name has come.
void appendFile(std::string& listing, std::vector<std::pair<std::string, std::string>>& expected,
                std::map<std::string, int>& met, const std::string& name, int file) {
  const int times = ++met[name];
  std::string id = std::string(rowIdStart).append(name);
  if (times > 1) id.append("~").append(std::to_string(times));
  expected.emplace_back(id, name);
  const std::string size = std::to_string(100 + file);
  listing.append(name).append(12 - name.size(), ' ').append(9 - size.size(), ' ').append(size);
  listing.append("  01-15-96 ").append(std::string(static_cast<std::size_t>(1 + file * 37 % 211), 'd')).append("\r\n");
}

// A row's id is whole only when the next row starts (or its file's end,
// for records that take it), so what a name met again adds is put in among
// bytes already buffered: rows of many lengths, so that the page's buffer
// is written out at every place of a row, a heading now and then after a
// name met again (the numbered pages note where each begins), the last row
// a name met again.
TEST(RowIdsRead, ANameMetAgainGetsItsCountWhereverThePageBufferIsWrittenOut) {
  std::string listing;
  std::vector<std::pair<std::string, std::string>> expected;
  std::map<std::string, int> met;
  std::vector<std::string> headings;
  constexpr int files = 4002;
  constexpr int headingEvery = 97;
  for (int file = 0; file < files; ++file) {
    if (file % headingEvery == 0) {
      headings.push_back(std::string("Section ").append(std::to_string(file)));
      listing.append(headings.back()).append("\r\n");
    }
    // Each name twice or three times, the second soon after the first.
    const std::string name = std::string("f").append(std::to_string(file % 3 == 2 ? file / 3 : file / 2)).append(".zip");
    appendFile(listing, expected, met, name, file);
  }
  ASSERT_EQ(expected.back().first, "f-f1333.zip~2") << "the last file's name was met before";
  std::vector<std::string> ids;
  for (const auto& [id, name] : expected) ids.push_back(id);
  struct Case {
    const char* label;
    bool records;
    std::size_t pageFiles;
  };
  for (const Case c : {Case{"one page", false, 0}, Case{"one page and its records", true, 0},
                       Case{"numbered pages", false, 700}, Case{"numbered pages and their records", true, 700}}) {
    SCOPED_TRACE(c.label);
    const Read read = readWithRecords(OutputFormat::modern, listing, c.records, c.pageFiles);
    ASSERT_GT(read.page.size(), 4 * OutputWriter::bufferSize);
    EXPECT_EQ(rowsOf(read.page), expected);
    std::vector<std::string> shown;
    const std::regex heading("<tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">([^<]*)</th></tr>");
    for (auto at = std::sregex_iterator(read.page.begin(), read.page.end(), heading); at != std::sregex_iterator();
         ++at) {
      shown.push_back((*at)[1]);
    }
    EXPECT_EQ(shown, headings);
    // A numbered page begins with the heading of the section it begins in.
    const std::regex continued("<tr class=\"heading continued\"><th colspan=\"4\" scope=\"rowgroup\">([^<]*) <span");
    std::size_t pages = 1;
    for (auto at = std::sregex_iterator(read.page.begin(), read.page.end(), continued); at != std::sregex_iterator();
         ++at, ++pages) {
      EXPECT_TRUE(std::find(headings.begin(), headings.end(), (*at)[1]) != headings.end()) << (*at)[1];
    }
    EXPECT_EQ(pages, c.pageFiles == 0 ? 1 : (files + c.pageFiles - 1) / c.pageFiles);
    if (c.records) {
      EXPECT_EQ(read.recordIds, ids);
    }
  }
}

// A page of its own makes its rows' ids whole a batch at a time: names met
// again and again in every batch (counts of one to three digits), new
// names among them growing the table of ids while a batch is held, rows of
// many lengths so that the buffer is written out (or filled by a batch's
// suffixes) at every place, and headings among the held rows.
TEST(RowIdsRead, HeldRowsGetTheirCountsTogetherWhereverTheyFall) {
  std::string listing;
  std::vector<std::pair<std::string, std::string>> expected;
  std::map<std::string, int> met;
  constexpr int files = 6000;
  constexpr int headingEvery = 41;
  constexpr int often = 13;  // names met again and again
  for (int file = 0; file < files; ++file) {
    if (file % headingEvery == 0) listing.append("Part ").append(std::to_string(file)).append("\r\n");
    const std::string name =
        std::string(file % 3 == 0 ? "c" : "n").append(std::to_string(file % 3 == 0 ? file % often : file)).append(".zip");
    appendFile(listing, expected, met, name, file);
  }
  ASSERT_GT(met["c0.zip"], 100);
  const Read read = readWithRecords(OutputFormat::modern, listing, false);
  ASSERT_GT(read.page.size(), 8 * OutputWriter::bufferSize);
  EXPECT_EQ(rowsOf(read.page), expected);
}

// Keeps the records of the files of at least `fewest` bytes only.
struct LargeFileIds final : FileListener {
  std::int64_t fewest = 0;
  std::vector<std::pair<std::string, std::size_t>> kept;  // the id and the page of each
  bool wants(const ListedFile& file) const override { return file.bytes && *file.bytes >= fewest; }
  void file(const FileRecord& record) override { kept.emplace_back(record.anchor, record.page); }
};

struct ListRead {
  std::string list;
  std::vector<std::pair<std::string, std::size_t>> kept;
};

// The JSON list of a board's area, beside its page in the same reading (the
// page `format`, or none: the list in a reading of its own), with the
// records of the large files.
ListRead readList(std::optional<OutputFormat> format, const std::string& listingText) {
  PageSettings settings;
  settings.format = OutputFormat::modern;
  settings.pageTitle = "Files";
  settings.listName = "area";
  settings.listPage = "area.html";
  settings.pageFiles = 2;
  PageSettings pageSettings = settings;
  if (format) pageSettings.format = *format;
  SinkRecord pageSink;
  SinkRecord listSink;
  LargeFileIds large;
  large.fewest = 300;
  {
    OutputWriter pageFile(std::make_unique<MemorySink>(pageSink));
    OutputWriter listFile(std::make_unique<MemorySink>(listSink));
    const CalendarDate today{2026, 12, 25};
    std::vector<std::unique_ptr<ListingOutput>> outputs;
    if (format) outputs.push_back(listingOutput(*format, pageFile, pageSettings, today));
    outputs.push_back(jsonList(listFile, settings));
    std::vector<ListingOutput*> told;
    for (const auto& output : outputs) {
      output->start();
      told.push_back(output.get());
    }
    ListingReader listing(std::make_unique<MemorySource>(listingText, 7));
    const ListingSummary summary = readIntoOutputs(settings, Reading{}, listing, told, &large);
    for (const auto& output : outputs) output->finish(summary);
    listFile.close();
  }
  return {listSink.bytes, large.kept};
}

TEST(RowIdsRead, AListBesideThePageLinksToItsRowsAndRecordsOfSomeFilesCountThemAll) {
  const std::string listing = "ONE.ZIP           100  01-15-96 first\r\n"
                              "CAF\x82.ZIP          200  02-15-96 cafe\r\n"
                              "ONE.ZIP           300  03-15-96 again\r\n"
                              "one.zip           400  04-15-96 lower\r\n"
                              "CAF\x82.ZIP          500  05-15-96 cafe again\r\n";
  const std::vector<std::string> permalinks = {"area.html#f-ONE.ZIP", "area.html#f-CAF_C3_A9.ZIP",
                                               "area-2.html#f-ONE.ZIP~2", "area-2.html#f-one.zip",
                                               "area-3.html#f-CAF_C3_A9.ZIP~2"};
  const std::vector<std::pair<std::string, std::size_t>> kept = {
      {"f-ONE.ZIP~2", 2}, {"f-one.zip", 2}, {"f-CAF_C3_A9.ZIP~2", 3}};
  const ListRead beside = readList(OutputFormat::modern, listing);
  std::vector<std::string> linked;
  const std::regex permalink("\"permalink\":\"([^\"]*)\"");
  for (auto at = std::sregex_iterator(beside.list.begin(), beside.list.end(), permalink);
       at != std::sregex_iterator(); ++at) {
    linked.push_back((*at)[1]);
  }
  EXPECT_EQ(linked, permalinks);
  EXPECT_EQ(beside.kept, kept) << "the records of the files kept, with the page's ids";
  const ListRead alone = readList(std::nullopt, listing);
  EXPECT_EQ(alone.list, beside.list) << "the list read alone makes the page's ids";
  EXPECT_EQ(alone.kept, kept);
  const ListRead classic = readList(OutputFormat::classic, listing);
  EXPECT_EQ(classic.kept, kept) << "made without a page's ids";
}

}  // namespace
}  // namespace dirlume
