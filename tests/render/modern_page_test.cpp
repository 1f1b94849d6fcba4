// A whole modern page through writePage: its frame, the banner, the rows of
// each kind, escaping everywhere, and the modern index page.
#include "render/modern/modern_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/html_text.h"
#include "render/modern/modern_assets.h"
#include "render/modern/modern_index.h"
#include "render/modern/modern_new_files.h"
#include "render/modern/modern_shell.h"
#include "render/modern/text_colours.h"
#include "app/listing_job.h"
#include "errors/run_error.h"
#include "support/listing_lines.h"
#include "support/memory_files.h"
#include "support/written_page.h"

namespace dirlume {
namespace {

// A listing with a two-line banner, every kind of body line and hostile text.
const std::string hostileListing =
    std::string("@X1F Welcome to \x1b[1;33mThe Lantern\x1b[0m @CLS@\r\n"
                "\r\n") +
    fileLine("PKZ204G.EXE", "202574", "07-15-93", "PKZIP <fast> & \"good\" @X0Eyes@MORE@") + "\r\n" +
    secondaryLine(" second \x82t\xe9") + "\r\n" +
    "-- Games --\r\n"
    "%C:\\PCB\\GEN\\NEWS\r\n"
    "!SHOWNEW.PPE\r\n" +
    fileLine("A&B #1.ZIP", "48128", "01-15-02", "Ampersand") + "\r\n" +
    fileLine("GONE.ZIP", "", "OFF-LINE", "Gone to tape") + "\r\n" +
    fileLine("ONE.TXT", "1", "12-31-79", "The last year of the window") + "\r\n";

// Settings whose texts need escaping in different places: markup in the title and the back link's
// text, a space in the link prefix, quotes and an ampersand in the back link's target. The tests
// start from these and change what they need. A listing without a banner has to set
// headerLinesToSkip back to 0.
PageSettings hostileSettings() {
  PageSettings settings;
  settings.sourceFile = "files.lst";
  settings.outputFile = "files.html";
  settings.pageTitle = "Files & <b>Co</b>";
  settings.fileLinkPrefix = "https://bbs.example.org/my files/";
  settings.backLinkText = "Back <home>";
  // Two rules meet here: the quotes are percent-encoded for the address and the ampersand is
  // escaped for the attribute, which gives index.html?a=%221%22&amp;b.
  settings.backLinkTarget = "index.html?a=\"1\"&b";
  // Matches hostileListing, whose first two lines are the welcome line and an empty one.
  settings.headerLinesToSkip = 2;
  settings.format = OutputFormat::modern;
  settings.language = "de-CH";
  return settings;
}

// Runs writePage on files in memory: the listing is stored under the name in sourceFile and the
// page is read back from outputFile. The date is fixed, so the caption reads "5th of March 1996"
// on any day. A page that was not written makes at() throw, which fails the test. The summary is
// handed out when the caller passes a place for it.
std::string modernPage(const PageSettings& settings, const std::string& listing, ListingSummary* summary = nullptr) {
  MemoryFileSystem files;
  files.files[settings.sourceFile] = listing;
  const ListingSummary written = writePage(settings, files, CalendarDate{1996, 3, 5});
  if (summary) *summary = written;
  return files.files.at(settings.outputFile);
}

// Looks for each fragment on its own, anywhere in the page, so the order of the fragments is not
// checked. A missing one does not stop the loop, and the message names the fragment alone, not the
// page.
void expectHolds(const std::string& page, const std::vector<std::string>& fragments) {
  for (const std::string& fragment : fragments) EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
}

// A page of many buffers in which names come again: each row whole and in
// its place, the id of a name met again with its count, however the rows
// fall on the buffers' ends.
TEST(ModernPage, RowsOfNamesMetAgainAreWholeAcrossManyBuffers) {
  PageSettings settings = hostileSettings();
  // The listing starts with a file line. With the 2 of hostileSettings the first two files would
  // be taken for the banner and the rows would not match.
  settings.headerLinesToSkip = 0;
  constexpr int files = 3000;
  constexpr int names = 7;
  std::string listing;
  std::string rows;
  for (int number = 0; number < files; ++number) {
    // Number 0 gives N.ZIP and number 6 gives NXXXXXX.ZIP, then the names start over. Their
    // different lengths keep moving the rows against the ends of the buffers.
    const std::string name =
        std::string("N").append(static_cast<std::size_t>(number % names), 'X').append(".ZIP");
    const std::string numberText = std::to_string(number);
    listing.append(fileLine(name, "1", "01-15-02", std::string("File ").append(numberText).append(" & more <text>")))
        .append("\r\n");
    // Numbers 0 to 6 give 1, so their ids carry no count; numbers 7 to 13 give 2 and the suffix
    // ~2. The last file, number 2999, is NXXX.ZIP met for the 429th time, with the id
    // f-NXXX.ZIP~429.
    const int seen = number / names + 1;
    std::string lower = name;
    // Links are in lower case under these settings, while the id and the shown name keep their
    // capitals. The cast to unsigned char is needed because std::tolower is undefined for negative
    // values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    rows.append("<tr id=\"f-").append(name);
    if (seen > 1) rows.append("~").append(std::to_string(seen));
    rows.append("\"><td class=\"name\"><a href=\"https://bbs.example.org/my%20files/")
        .append(lower)
        .append("\">")
        .append(name)
        .append("</a></td><td class=\"size\" data-bytes=\"1\" title=\"1 byte\">1 byte</td><td class=\"date\">"
                "<time datetime=\"2002-01-15\">01-15-02</time></td><td class=\"desc\">File ")
        .append(numberText)
        .append(" &amp; more &lt;text&gt;</td></tr>");
  }
  // Guards the test itself: if the buffer grew so far that the rows filled only a few of them, the
  // comparison below would no longer show much about their ends.
  ASSERT_GT(rows.size(), 8 * OutputWriter::bufferSize);
  const std::string page = modernPage(settings, listing);
  // All rows are looked for as one string between the tbody tags, so a byte that is lost, doubled
  // or out of place anywhere in the 3000 rows fails the test.
  EXPECT_NE(page.find(std::string("<tbody>").append(rows).append("</tbody>")), std::string::npos);
}

// Names long enough that a row's start does not fit in one room of the
// page, among short ones, plain and needing escapes: each row whole, in
// order, however the rows fall on the buffers' ends.
TEST(ModernPage, RowsOfLongNamesAmongShortOnes) {
  PageSettings settings = hostileSettings();
  settings.headerLinesToSkip = 0;
  // Lines in this layout hold a name, a blank and a description here, so a name can be thousands
  // of characters long. They give no size and no date, hence the two empty cells in the expected
  // rows.
  settings.layout = ListingLayout::filesBbs;
  std::string listing;
  std::vector<std::string> rows;
  // Long and short lengths alternate, and each comes once plain and once with an ampersand, which
  // makes 14 rows. The ampersand has two spellings in a row: %26 in the link and &amp; in the
  // shown name.
  for (std::size_t length : {1, 190, 300, 5000, 12, 7000, 250}) {
    for (const bool escaped : {false, true}) {
      const std::string tail(length, escaped ? 'W' : 'Q');
      const std::string name = std::string(escaped ? "A&" : "Z").append(tail);
      const std::string lower = std::string(escaped ? "a%26" : "z").append(length, escaped ? 'w' : 'q');
      const std::string shown = std::string(escaped ? "A&amp;" : "Z").append(tail);
      // The number of rows so far, 0 to 13, ends up in the description and so marks which row is
      // which.
      const std::string description = std::string("Text ").append(std::to_string(rows.size()));
      listing.append(name).append(" ").append(description).append("\r\n");
      // The expected text begins at the quote that closes the id, so the ids of these long names
      // are not compared here.
      std::string row = "\"><td class=\"name\"><a href=\"https://bbs.example.org/my%20files/";
      row.append(lower).append("\">").append(shown);
      row.append("</a></td><td class=\"size\"></td><td class=\"date\"></td><td class=\"desc\">");
      row.append(description).append("</td></tr>");
      rows.push_back(row);
    }
  }
  const std::string page = modernPage(settings, listing);
  std::size_t at = 0;
  for (const std::string& row : rows) {
    // Each search starts where the last row was found, which makes the order of the rows part of
    // the test. A missing row ends the test, since there is no place left to go on from, and the
    // message is cut to 80 characters because a row can hold a name of 7000 twice.
    at = page.find(row, at);
    ASSERT_NE(at, std::string::npos) << row.substr(0, 80);
  }
}

TEST(ModernPage, FrameHeadCaptionBackLinkAndFooter) {
  const std::string page = modernPage(hostileSettings(), hostileListing);
  // The start is compared as one piece, so the order in the head counts too: character set,
  // viewport, title, then the style.
  EXPECT_TRUE(page.starts_with(
      "<!DOCTYPE html>\n<html lang=\"de-CH\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Files &amp; &lt;b&gt;Co&lt;/b&gt;</title>\n<style>"));
  EXPECT_TRUE(page.ends_with("</script>\n</body>\n</html>\n"));
  expectHolds(page, {
      "<caption><h1>Files &amp; &lt;b&gt;Co&lt;/b&gt;</h1> <span class=\"updated\">(Last updated on the "
      "<time datetime=\"1996-03-05\">5th of March 1996</time>)</span></caption>",
      "<th scope=\"col\" class=\"name\" data-sort=\"text\">File</th>",
      "<div class=\"filter\" hidden><label for=\"filter\">",
      "<input type=\"search\" id=\"filter\" autocomplete=\"off\">",
      "<p class=\"back\"><a href=\"index.html?a=%221%22&amp;b\">Back &lt;home&gt;</a></p>",
      "</main>\n<footer><p>Made with <a href=\"https://example.org/dirlume/\">DIRLUME</a> 2.02R</p></footer>",
      "<output id=\"shown\" for=\"filter\" aria-live=\"polite\" aria-atomic=\"true\"></output>",
  });
  // A page of `convert` names no feed and no board.
  for (std::string_view absent : {"<link", "Atom feed", "class=\"board\""}) {
    // These pieces belong to settings with a board. BoardLinksOnTheListingIndexAndNewFilesPages
    // looks for them when the board is set.
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  // The listing holds the code page 437 bytes 0x82 and 0xE9, which are not valid UTF-8 where they
  // stand, so this fails if one is copied without conversion.
  EXPECT_TRUE(isUtf8(page));
  // The listing's lines end in CR LF; no carriage return may get through to the page.
  EXPECT_EQ(page.find('\r'), std::string::npos);
  EXPECT_EQ(page.find("type=\"text/"), std::string::npos) << "no type on style or script";
}

TEST(ModernPage, BannerRowsOfEachKindAndTheSummary) {
  ListingSummary summary;
  const std::string page = modernPage(hostileSettings(), hostileListing, &summary);
  // In the banner @X1F gives bg1 and fgF; the escape sequence then changes the foreground to E and
  // keeps the background, and its reset leaves the last blank without a span. In the first row the
  // colour set by @X0E runs on across the br into the second description line, where 0x82 becomes
  // é and 0xE9 becomes Θ. In the id of A&B #1.ZIP, characters are written as an underscore and two
  // hex digits: _26, _20 and _23, followed by the name's own 1. The year 79 is read as 2079, while
  // 93 is 1993.
  expectHolds(page, {
      "<pre class=\"banner\" tabindex=\"0\" role=\"region\" aria-label=\"Banner\"><span class=\"bg1 fgF\"> Welcome to </span>"
      "<span class=\"bg1 fgE\">The Lantern</span> </pre>\n",
      "<tr id=\"f-PKZ204G.EXE\"><td class=\"name\"><a href=\"https://bbs.example.org/my%20files/pkz204g.exe\">PKZ204G.EXE</a></td>"
      "<td class=\"size\" data-bytes=\"202574\" title=\"202,574 bytes\">198 KB</td>"
      "<td class=\"date\"><time datetime=\"1993-07-15\">07-15-93</time></td>"
      "<td class=\"desc\">PKZIP &lt;fast&gt; &amp; &quot;good&quot; <span class=\"bg0 fgE\">yes<br>second "
      "\xc3\xa9t\xce\x98</span></td></tr></tbody><tbody><tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">-- Games --</th></tr><tr id=\"f-A_26B_20_231.ZIP\">",
      "<a href=\"https://bbs.example.org/my%20files/a%26b%20%231.zip\">A&amp;B #1.ZIP</a>",
      "<tr class=\"offline\" id=\"f-GONE.ZIP\"><td class=\"name\">GONE.ZIP</td><td class=\"size\"></td>"
      "<td class=\"date\">OFF-LINE</td><td class=\"desc\">Gone to tape</td></tr>",
      "title=\"1 byte\">1 byte</td><td class=\"date\"><time datetime=\"2079-12-31\">12-31-79</time>",
  });
  // The lines starting with % and ! leave no trace in the page, and neither do the control codes
  // nor the raw escape character.
  for (std::string_view left : {"SHOWNEW", "NEWS", "@CLS@", "@MORE@", "\x1b"}) {
    EXPECT_EQ(page.find(left), std::string::npos) << left;
  }
  // GONE.ZIP counts as a file though it has no size, so it adds nothing to the total. The newest
  // date is the 12-31-79 of ONE.TXT, since it is read as 2079 and so comes after 2002.
  EXPECT_EQ(summary.files, 4);
  EXPECT_EQ(summary.totalBytes, 202574 + 48128 + 1);
  EXPECT_EQ(isoDateText(*summary.newest), "2079-12-31");
}

TEST(ModernPage, NoBannerWithoutHeaderLinesThatShowSomethingAndNamesAsIs) {
  PageSettings settings = hostileSettings();
  settings.linkCase = LinkCase::asIs;
  // The one header line holds a clear-screen code, a colour code and two blanks, so nothing
  // visible is left for a banner and no pre element is written.
  settings.headerLinesToSkip = 1;
  // A title of blanks counts as none: both the title element and the heading fall back to "File
  // listing".
  settings.pageTitle = " ";
  const std::string page = modernPage(settings, "@CLS@@X1F  \r\n" + fileLine("Mixed.Zip", "10", "01-15-96", "x") + "\r\n");
  EXPECT_EQ(page.find("<pre"), std::string::npos);
  expectHolds(page, {"<title>File listing</title>", "<h1>File listing</h1>",
                     "<a href=\"https://bbs.example.org/my%20files/Mixed.Zip\">Mixed.Zip</a>"});
}

// page.css or page.js of the source tree, from the empty line that ends its
// opening comment on.
std::string assetText(const std::string& name) {
  // Opened in binary mode so that the line ends are compared as they are stored. A file that
  // cannot be opened reads as an empty text, which then gives an empty result below.
  std::ifstream in(std::string(DIRLUME_SOURCE_DIR) + "/src/render/modern/" + name, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t end = file.find("\n\n");
  return end == std::string::npos ? std::string() : file.substr(end + 1);
}

TEST(ModernPage, CarriesTheStyleAndScriptFilesAsWritten) {
  const std::string page = modernPage(hostileSettings(), hostileListing);
  const std::string style = assetText("page.css");
  const std::string script = assetText("page.js");
  // Stops with a clear cause if a file could not be read or has no empty line, before an empty
  // text goes into the comparisons below.
  ASSERT_FALSE(style.empty());
  ASSERT_FALSE(script.empty());
  // The pieces are joined into one string to show that they stand side by side: the style file,
  // the colour rules in the same style element, then the head's own script. The larger script is
  // expected apart from them, right after the footer.
  EXPECT_NE(page.find("</title>\n<style>" + style + std::string(modernColourStyle()) + "</style>\n<script>" +
                          std::string(modernHeadScript) + "</script>\n</head>\n"),
            std::string::npos);
  EXPECT_NE(page.find("</footer>\n<script>" + script + "</script>\n</body>\n"), std::string::npos);
}

TEST(ModernPage, TheScriptStaysSmall) {
  // The limit is checked on the constant and the next check finds that same constant in a page, so
  // the size measured is the size a reader gets.
  EXPECT_LE(modernScript.size(), largestModernScript);
  const std::string page = modernPage(hostileSettings(), hostileListing);
  EXPECT_NE(page.find(std::string("<script>") + std::string(modernScript) + "</script>"), std::string::npos);
}

TEST(ModernPage, ACaptionTooLongIsError5AboutTheTitle) {
  PageSettings settings = hostileSettings();
  // The caption adds its own markup and the date around the title, so it is longer than these
  // 32767 characters.
  settings.pageTitle.assign(32767, 't');
  MemoryFileSystem files;
  files.files[settings.sourceFile] = hostileListing;
  try {
    writePage(settings, files, CalendarDate{1996, 3, 5});
    // Reached when writePage throws nothing; without it the test would pass silently in that case.
    ADD_FAILURE() << "no error";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), illegalFunctionCall);
    EXPECT_EQ(error.subject(), "title");
  }
  // The failed run must leave no page behind, not even an unfinished one.
  EXPECT_EQ(files.files.count(settings.outputFile), 0u);
}

TEST(ModernIndexPage, OneRowPerAreaWithItsSummary) {
  // The first row has a summary of 12 files, 48128 bytes and a newest date. The second has none,
  // and its three cells for them must still be written, empty, to keep the columns in line.
  const std::vector<IndexRow> rows = {
      {"Utilities & <tools>", "utils page.html", "Packers \"and\" more",
       ListingSummary{12, 48128, CalendarDate{2002, 1, 15}}},
      {"New", "new.html", "", std::nullopt},
  };
  const std::string page = writtenPage([&](OutputWriter& writer) {
    writeModernIndexPage(writer, IndexSettings{"The <Lantern>", "", "", "fr"}, rows, CalendarDate{2026, 12, 23});
  });
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"fr\">"));
  expectHolds(page, {
      "<title>The &lt;Lantern&gt;</title>",
      "<table id=\"areas\" style=\"--titles:9.28em\">\n<caption>",  // as wide as "Utilities & <tools>"
      "<time datetime=\"2026-12-23\">23rd of December 2026</time>",
      "<tr><td class=\"name\"><a href=\"utils%20page.html\">Utilities &amp; &lt;tools&gt;</a></td>"
      "<td class=\"files\" data-count=\"12\">12</td><td class=\"size\" data-bytes=\"48128\" title=\"48,128 bytes\">"
      "47 KB</td><td class=\"date\"><time datetime=\"2002-01-15\">01-15-02</time></td>"
      "<td class=\"desc\">Packers &quot;and&quot; more</td></tr><tr>",
      "<tr><td class=\"name\"><a href=\"new.html\">New</a></td><td class=\"files\"></td><td class=\"size\"></td>"
      "<td class=\"date\"></td><td class=\"desc\"></td></tr></tbody></table>\n",
  });
}

TEST(ModernNewFilesPage, OneRowPerFileWithTheCellsOfTheListingPage) {
  // The two records differ in what they can show: the first has a link, a size, a date and two
  // description lines, which are joined by a br. The second is offline with an empty link, so its
  // name is plain text and its other cells are empty.
  FileRecord tool{"ABC.ZIP", "files/abc.zip", 48128, CalendarDate{1996, 1, 15}, false, {"A tool", "with <docs>"}};
  FileRecord gone{"GONE.ZIP", "", std::nullopt, std::nullopt, true, {}};
  const std::vector<NewFile> files = {{"utils", "Utilities & more", "utils.htm", tool},
                                      {"utils", "Utilities & more", "utils.htm", gone}};
  const std::string page = writtenPage([&](OutputWriter& writer) {
    // The empty text after index.html is the back link's; the page then shows "Back". The call
    // with no files below passes "Index", which is shown as given.
    writeModernNewFilesPage(writer, IndexSettings{"New files", "", "", "en"}, files, 30, "index.html", "",
                            CalendarDate{2026, 12, 23});
  });
  expectHolds(page, {
      "<table id=\"files\" style=\"--titles:7.79em\">\n<caption>",
      "<tr><td class=\"area\"><a href=\"utils.htm\">Utilities &amp; more</a></td><td class=\"name\">"
      "<a href=\"files/abc.zip\">ABC.ZIP</a></td>"
      "<td class=\"size\" data-bytes=\"48128\" title=\"48,128 bytes\">47 KB</td>"
      "<td class=\"date\"><time datetime=\"1996-01-15\">01-15-96</time></td>"
      "<td class=\"desc\">A tool<br>with &lt;docs&gt;</td></tr><tr>",
      "<tr><td class=\"area\"><a href=\"utils.htm\">Utilities &amp; more</a></td><td class=\"name\">GONE.ZIP</td>"
      "<td class=\"size\"></td><td class=\"date\"></td><td class=\"desc\"></td></tr>"
      "</tbody></table>\n<p class=\"back\"><a href=\"index.html\">Back</a></p>\n",
  });
  EXPECT_EQ(page.find("Nothing new"), std::string::npos);

  const std::string empty = writtenPage([&](OutputWriter& writer) {
    // No files and a period of 1: the table is still written, the sentence follows it, and it says
    // "1 day" rather than "1 days".
    writeModernNewFilesPage(writer, IndexSettings{"New files", "", "", "en"}, {}, 1, "index.html", "Index",
                            CalendarDate{2026, 12, 23});
  });
  expectHolds(empty, {"</table>\n<p class=\"new\">Nothing new in the last 1 day.</p>\n"
                      "<p class=\"back\"><a href=\"index.html\">Index</a></p>\n"});
}

// A table of rows alone: no text between rows or groups, which a browser
// would expose between the rows; each heading opens a group of its own.
TEST(ModernPage, ASectionPerHeadingAndNothingBetweenTheRows) {
  PageSettings settings = hostileSettings();
  settings.headerLinesToSkip = 0;
  // Makes file lines for the numbers from..to, both ends included, so (151, 152) gives two.
  const auto files = [](int from, int to) {
    std::string lines;
    for (int file = from; file <= to; ++file) {
      lines += fileLine(std::string("F").append(std::to_string(file)).append(".ZIP"), "10", "01-15-96", "x") + "\r\n";
    }
    return lines;
  };
  // The sections differ in size: 150 files, none at all and two. A heading directly followed by
  // another one still has to get a group of its own.
  const std::string page =
      modernPage(settings, "-- First --\r\n" + files(1, 150) + "-- Second --\r\n-- Third --\r\n" + files(151, 152));
  const std::size_t start = page.find("<table");
  const std::size_t end = page.find("</table>");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  // Cut off before the closing tag, so the newline that follows the table is not part of the
  // check.
  const std::string table = page.substr(start, end - start);
  EXPECT_EQ(table.find('\n'), std::string::npos);
  // The heading each group opens with, or "" for a group that opens otherwise.
  const std::string headingStart = "<tbody><tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">";
  std::vector<std::string> groups;
  // Going on from at + 1 keeps the search from finding the same tag again.
  for (std::size_t at = table.find("<tbody>"); at != std::string::npos; at = table.find("<tbody>", at + 1)) {
    const bool heading = table.compare(at, headingStart.size(), headingStart) == 0;
    const std::size_t text = at + headingStart.size();
    groups.push_back(heading ? table.substr(text, table.find("</th>", text) - text) : "");
  }
  // The exact list also rules out an empty group before the first heading and a break within the
  // 150 rows, as either would add an entry of "".
  EXPECT_EQ(groups, (std::vector<std::string>{"-- First --", "-- Second --", "-- Third --"}));
  EXPECT_NE(table.find("f150.zip\">F150.ZIP</a></td>"), std::string::npos);
  EXPECT_NE(page.find("</tr></tbody></table>\n"), std::string::npos);
}

// The board's feed, in the head and as a visible link, and the board's line
// of the footer, on each of the three modern pages.
TEST(ModernPage, BoardLinksOnTheListingIndexAndNewFilesPages) {
  // The feed's file, the board's name and its address. In the feed's link the blank becomes %20
  // and the ampersand stays, escaped as &amp;, unlike in a file's name, where it becomes %26.
  const BoardLinks board{"new & files.xml", "The <Lantern>", "telnet://bbs.example.org/"};
  PageSettings settings = hostileSettings();
  settings.board = board;
  IndexSettings index{"The Lantern", "", "", "en", board};
  const std::vector<IndexRow> rows = {{"Utilities", "utils.html", "", std::nullopt}};
  struct Case {
    const char* page;
    std::string text;
    std::string visible;  // the link to the feed in the page's body
  };
  const std::string link = "<a type=\"application/atom+xml\" href=\"new%20&amp;%20files.xml\">Atom feed</a>";
  const Case cases[] = {
      {"listing", modernPage(settings, hostileListing), ""},
      {"index with the new files' line",
       writtenPage([&](OutputWriter& w) {
         // With the note the feed link joins the line about the 3 new files, after a middle dot.
         // Without it, as in the next case, the link gets a sentence of its own.
         writeModernIndexPage(w, index, rows, CalendarDate{2026, 12, 23}, NewFilesNote{"new.html", 3, 30});
       }),
       "<p class=\"new\"><a href=\"new.html\">3 new files</a> in the last 30 days \xC2\xB7 " + link + "</p>\n"},
      {"index without it",
       writtenPage([&](OutputWriter& w) { writeModernIndexPage(w, index, rows, CalendarDate{2026, 12, 23}); }),
       "<p class=\"new\">The new files as an " + link + "</p>\n"},
      {"new files",
       writtenPage([&](OutputWriter& w) {
         writeModernNewFilesPage(w, index, {}, 30, "index.html", "", CalendarDate{2026, 12, 23});
       }),
       "<p class=\"new\">The new files as an " + link + ", for a feed reader</p>\n"},
  };
  for (const Case& c : cases) {
    // Names the kind of page in a failure, since expectHolds reports the fragment alone.
    SCOPED_TRACE(c.page);
    expectHolds(c.text, {
        "</title>\n<link rel=\"alternate\" type=\"application/atom+xml\" title=\"Atom feed\" "
        "href=\"new%20&amp;%20files.xml\">\n<style>",
        "<footer><p class=\"board\"><a href=\"telnet://bbs.example.org/\">The &lt;Lantern&gt;</a></p>"
        "<p>Made with <a href=\"https://example.org/dirlume/\">DIRLUME</a> 2.02R</p></footer>",
    });
    // The listing page has no text to look for here, so for it just the link in the head and the
    // footer are checked.
    if (!c.visible.empty()) expectHolds(c.text, {c.visible});
  }
}

TEST(ModernPage, TheBoardsFooterLineWithItsNameOrItsAddressAlone) {
  struct Case {
    BoardLinks board;
    std::string line;
  };
  // A name without an address is plain text. An address without a name serves as its own text,
  // with its blank encoded in the href but not in what is shown. With neither there is no
  // paragraph for the board. Each fragment runs on to "Made with", which fixes the place of the
  // line.
  const Case cases[] = {
      {{"", "The Lantern", ""}, "<footer><p class=\"board\">The Lantern</p><p>Made with"},
      {{"", "", "https://bbs.example.org/a b"},
       "<footer><p class=\"board\"><a href=\"https://bbs.example.org/a%20b\">https://bbs.example.org/a b</a></p>"
       "<p>Made with"},
      {{}, "<footer><p>Made with"},
  };
  for (const Case& c : cases) {
    const std::string page = writtenPage([&](OutputWriter& w) {
      writeModernIndexPage(w, IndexSettings{"T", "", "", "en", c.board}, {}, CalendarDate{2026, 12, 23});
    });
    EXPECT_NE(page.find(c.line), std::string::npos) << c.line;
  }
}

TEST(ModernIndexPage, TheTitleColumnAsWideAsTheWidestTitleUpToItsWidest) {
  const std::string cyrillic = "\u041C\u0438\u0440";  // three characters, six bytes
  struct Case {
    std::vector<std::string> titles;
    std::string table;
  };
  // The width is that of the widest title, not the first or the sum: WWW gives 3 times 0.99, or
  // 2.97, and Mil is narrower. The Cyrillic title gives 3 times 0.64, or 1.92; counting its six
  // bytes would double that. Thirty W would need 29.70 and are held at 16.00, and no titles at all
  // give 0.00.
  const Case cases[] = {
      {{"Mil", "WWW"}, "<table id=\"areas\" style=\"--titles:2.97em\">"},  // W is the widest letter
      {{cyrillic}, "<table id=\"areas\" style=\"--titles:1.92em\">"},      // as wide as a digit each
      {{"i"}, "<table id=\"areas\" style=\"--titles:0.28em\">"},
      {{std::string(30, 'W')}, "<table id=\"areas\" style=\"--titles:16.00em\">"},
      {{}, "<table id=\"areas\" style=\"--titles:0.00em\">"},
  };
  for (const Case& c : cases) {
    std::vector<IndexRow> rows;
    for (const std::string& title : c.titles) rows.push_back({title, "a.html", "", std::nullopt});
    const std::string page = writtenPage([&](OutputWriter& writer) {
      writeModernIndexPage(writer, IndexSettings{"T", "", "", "en"}, rows, CalendarDate{2026, 12, 23});
    });
    EXPECT_NE(page.find(c.table), std::string::npos) << c.table;
  }
}

}  // namespace
}  // namespace dirlume
