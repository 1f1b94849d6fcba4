/*
 * Checks how the text of a site file becomes a Site, and how a mistake in it becomes a
 * SiteFileError. Tests of good input pass TOML text and a path to parseSite and compare the
 * fields, so they pin which values an area inherits, which it overrides and which are built in.
 * Tests of bad input go through errorText or catch the error themselves and compare the exact
 * position and wording. siteHead and utilsArea are shared by the later tests, and their line
 * counts are baked into the expected positions. The last tests use readSiteFile, which starts from
 * a file on disk.
 */
#include "site/site_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dirlume {
namespace {

namespace fs = std::filesystem;

// What parseSite throws for `text`, as its what() text; empty when it
// throws nothing.
std::string errorText(const std::string& text, const fs::path& file) {
  // Only SiteFileError is caught. An exception of another type leaves the helper and fails the
  // calling test, so it can't pass for a reported mistake.
  try {
    parseSite(text, file);
  } catch (const SiteFileError& error) {
    return error.what();
  }
  // Text that parses gives an empty string, which differs from each message in the table of
  // mistakes, so a check that stops refusing something shows up there as a mismatch.
  return {};
}

TEST(SiteFileTest, ReadsEveryKeyAndFillsInTheDefaults) {
  const std::string text = R"(
title = "The Lantern Room"
output = "out"
format = "modern"
lang = "de-CH"
link_case = "as-is"
index = "start.html"
link_prefix = "files/{name}/{name}-"
header_lines = 4
background = "paper.gif"
footer_text = "The Lantern Room BBS"
footer_link = "telnet://bbs.example.org/"

[[area]]
name = "utils"
title = "Utilities"
listing = "lists/utils.lst"

[[area]]
name = "new_2"
title = "New Uploads"
listing = "/var/bbs/new.lst"
link_prefix = "https://example.org/new/"
page = "uploads.html"
description = "Arrived this week"
header_lines = 0
border = 32767
background = ""
back_text = "Back"
back_link = "../index.html"
link_case = "lower"
)";
  // The path supplies the folder that relative paths resolve against: "out" becomes /srv/bbs/out,
  // and the first area's listing becomes /srv/bbs/lists/utils.lst. The second area's listing is
  // absolute and stays as written.
  const Site site = parseSite(text, "/srv/bbs/site.toml");
  EXPECT_EQ(site.file, fs::path("/srv/bbs/site.toml"));
  EXPECT_EQ(site.title, "The Lantern Room");
  EXPECT_EQ(site.output, fs::path("/srv/bbs/out"));
  EXPECT_EQ(site.format, OutputFormat::modern);
  EXPECT_EQ(site.language, "de-CH");
  EXPECT_EQ(site.index, "start.html");
  EXPECT_EQ(site.footerText, "The Lantern Room BBS");
  EXPECT_EQ(site.footerLink, "telnet://bbs.example.org/");
  ASSERT_EQ(site.areas.size(), 2u);

  // Everything the first area leaves out comes from the site.
  const SiteArea& utils = site.areas[0];
  EXPECT_EQ(utils.name, "utils");
  EXPECT_EQ(utils.title, "Utilities");
  EXPECT_EQ(utils.listing, fs::path("/srv/bbs/lists/utils.lst"));
  // Each {name} in the site's prefix is replaced by the area's name, not just the first:
  // "files/{name}/{name}-" gives "files/utils/utils-". The prefix is a link and not a path on
  // disk, so it isn't resolved against the site file's folder.
  EXPECT_EQ(utils.linkPrefix, "files/utils/utils-");
  EXPECT_EQ(utils.page, "utils.html");
  EXPECT_EQ(utils.description, "");
  // The number is kept as text, the TOML integer 4 as "4". That leaves the empty string free to
  // mean that no value was given, as with border below, which neither the site nor this area sets.
  EXPECT_EQ(utils.headerLines, "4");
  EXPECT_EQ(utils.border, "");
  EXPECT_EQ(utils.background, "paper.gif");
  // The link back has no key at the top of this text, so its two halves come from other site keys:
  // the words from title and the target from index.
  EXPECT_EQ(utils.backText, "The Lantern Room");
  EXPECT_EQ(utils.backLink, "start.html");
  // The site's "as-is" differs from the built-in default, which is lower, so this shows that the
  // value was inherited and not just left at its default.
  EXPECT_EQ(utils.linkCase, LinkCase::asIs);
  EXPECT_EQ(utils.place.line, 14);
  EXPECT_EQ(utils.place.column, 1);

  // The second area's own values win, an empty one included.
  const SiteArea& uploads = site.areas[1];
  EXPECT_EQ(uploads.name, "new_2");
  EXPECT_EQ(uploads.listing, fs::path("/var/bbs/new.lst"));
  EXPECT_EQ(uploads.linkPrefix, "https://example.org/new/");
  EXPECT_EQ(uploads.page, "uploads.html");
  EXPECT_EQ(uploads.description, "Arrived this week");
  EXPECT_EQ(uploads.headerLines, "0");
  EXPECT_EQ(uploads.border, "32767");
  // The area writes background = "" while the site has "paper.gif". An empty value is a choice to
  // have none, so the parser has to tell an empty key from an absent one. The header_lines = 0
  // above is the same case for a number.
  EXPECT_EQ(uploads.background, "");
  EXPECT_EQ(uploads.backText, "Back");
  EXPECT_EQ(uploads.backLink, "../index.html");
  EXPECT_EQ(uploads.linkCase, LinkCase::lower);
  EXPECT_EQ(uploads.place.line, 19);
}

// The areas are written as an inline array here, which TOML treats as equal to [[area]] tables.
// The empty link_prefix counts as given; leaving the key out with no default at the top is an
// error, as the table of mistakes shows.
TEST(SiteFileTest, TheSmallestSiteGetsTheDefaultIndexAndFormat) {
  const std::string text =
      "title = 'BBS'\noutput = 'web'\n"
      "area = [{name = 'a', title = 'A', listing = 'a.lst', link_prefix = ''}]\n";
  // A site file given without a folder resolves against the current one.
  const Site site = parseSite(text, "site.toml");
  // "site.toml" has no parent folder, so the relative output stays "web" instead of gaining a
  // prefix. The listing "a.lst" below behaves the same way.
  EXPECT_EQ(site.output, fs::path("web"));
  EXPECT_EQ(site.index, "index.html");
  EXPECT_EQ(site.format, OutputFormat::modern);
  // Leaving new_page out gives a name, not an empty optional. An empty one comes from new_page =
  // false, and feed follows the same rule.
  EXPECT_EQ(site.newPage, std::optional<std::string>("new.html"));
  EXPECT_EQ(site.newDays, 30);
  EXPECT_EQ(site.feed, std::optional<std::string>("new.xml"));
  EXPECT_EQ(site.baseUrl, "");
  EXPECT_EQ(site.footerText, "");
  EXPECT_EQ(site.footerLink, "");
  EXPECT_EQ(site.language, "en");
  ASSERT_EQ(site.areas.size(), 1u);
  EXPECT_EQ(site.areas[0].linkCase, LinkCase::lower);
  EXPECT_EQ(site.areas[0].charset, Charset::cp437);
  EXPECT_EQ(site.areas[0].listing, fs::path("a.lst"));
  EXPECT_EQ(site.areas[0].page, "a.html");
  // Unlike border, which stays empty when no one sets it, header_lines has a built-in value of
  // "0".
  EXPECT_EQ(site.areas[0].headerLines, "0");
  EXPECT_EQ(site.areas[0].backLink, "index.html");
  EXPECT_EQ(site.areas[0].backText, "BBS");
  // An inline table's place is its opening brace: "area = [" takes 8 characters, so the brace is
  // in column 9. For a [[area]] header the column is 1.
  EXPECT_EQ(site.areas[0].place.column, 9);
}

TEST(SiteFileTest, TheCharsetAtTheTopIsEveryAreasDefault) {
  // The default has to be written before the first [[area]], because TOML gives each key after a
  // table header to that table. The first literal is wrapped in std::string since two plain
  // literals can't be joined with +.
  const std::string text = std::string("title = \"Lantern\"\noutput = \"site\"\nlink_prefix = \"f/\"\n") +
                           "charset = \"cp866\"\n" +
                           "[[area]]\nname = \"cyr\"\ntitle = \"Cyrillic\"\nlisting = \"c.lst\"\n" +
                           "[[area]]\nname = \"latin\"\ntitle = \"Latin\"\nlisting = \"l.lst\"\ncharset = \"iso-8859-1\"\n";
  const Site site = parseSite(text, "bbs/site.toml");
  ASSERT_EQ(site.areas.size(), 2u);
  // cp866 isn't the built-in default, which is cp437, so the value can only have come from the top
  // of the file. The second area names its own charset and keeps it.
  EXPECT_EQ(site.areas[0].charset, Charset::cp866);
  EXPECT_EQ(site.areas[1].charset, Charset::iso8859_1);
}

TEST(SiteFileTest, TheContinuationMarkAndColumnAtTheTopAreEveryAreasDefault) {
  const std::string text = std::string("title = \"Lantern\"\noutput = \"site\"\nlink_prefix = \"f/\"\n") +
                           "continuation = \"|\"\ncontinuation_column = 32\n" +
                           "[[area]]\nname = \"a\"\ntitle = \"A\"\nlisting = \"a.bbs\"\n" +
                           "[[area]]\nname = \"b\"\ntitle = \"B\"\nlisting = \"b.bbs\"\ncontinuation = \"any\"\n"
                           "continuation_column = 0\n";
  const Site site = parseSite(text, "bbs/site.toml");
  ASSERT_EQ(site.areas.size(), 2u);
  EXPECT_EQ(site.areas[0].continuation.mark, ContinuationMark::bar);
  EXPECT_EQ(site.areas[0].continuation.column, 32u);
  EXPECT_EQ(site.areas[1].continuation.mark, ContinuationMark::any);
  // The area's 0 replaces the site's 32. Zero is a value in its own right here and must not be
  // read as "not set", or the area would fall back to 32.
  EXPECT_EQ(site.areas[1].continuation.column, 0u);
}

TEST(SiteFileTest, PageFilesAtTheTopAreEveryAreasDefaultOnAModernBoard) {
  // Three areas, chosen so that the names only just fit. The third is called a-2, so its default
  // page would be "a-2.html", the name of page 2 of the first area. It takes "b-2.html" instead,
  // which is free because the second area has page_files = 0 and so no numbered pages.
  const std::string areas = std::string("[[area]]\nname = \"a\"\ntitle = \"A\"\nlisting = \"a.lst\"\n") +
                            "[[area]]\nname = \"b\"\ntitle = \"B\"\nlisting = \"b.lst\"\npage_files = 0\n" +
                            "[[area]]\nname = \"a-2\"\ntitle = \"A2\"\nlisting = \"c.lst\"\npage = \"b-2.html\"\n";
  const std::string head = "title = \"Lantern\"\noutput = \"site\"\nlink_prefix = \"f/\"\n";
  struct Case {
    std::string top;
    std::size_t a, b, c;
  };
  // The page of the third area is a numbered page of neither: "a-2.html"
  // would be one of the first's, which the errors above show.
  const Case cases[] = {
      {"", defaultPageFiles, 0, defaultPageFiles},
      {"page_files = 500\n", 500, 0, 500},
      {"format = \"classic\"\npage_files = 500\n", 0, 0, 0},
  };
  // The first row uses the built-in number, the second the site's 500. The last row asks for 500
  // too but expects 0 throughout, since a classic board has no numbered pages whatever the key
  // says. The second area's own 0 wins in each row.
  for (const Case& c : cases) {
    const Site site = parseSite(c.top + head + areas, "bbs/site.toml");
    ASSERT_EQ(site.areas.size(), 3u);
    EXPECT_EQ(site.areas[0].pageFiles, c.a) << c.top;
    EXPECT_EQ(site.areas[1].pageFiles, c.b) << c.top;
    EXPECT_EQ(site.areas[2].pageFiles, c.c) << c.top;
  }
  // Without numbered pages, no name is taken.
  EXPECT_NO_THROW(parseSite(head + "page_files = 0\n" + areas + "[[area]]\nname = \"d\"\ntitle = \"D\"\n"
                                "listing = \"d.lst\"\npage = \"a-2.html\"\n",
                            "bbs/site.toml"));
  // The format alone frees "a-2.html" here: page_files isn't set at the top, but a classic board
  // brings it to 0, so the first area claims no numbered names.
  EXPECT_NO_THROW(parseSite("format = \"classic\"\n" + head + areas + "[[area]]\nname = \"d\"\ntitle = \"D\"\n"
                                "listing = \"d.lst\"\npage = \"a-2.html\"\n",
                            "bbs/site.toml"));
}

// The site keys every bad text below starts with: lines 1 to 3.
constexpr const char* siteHead = "title = \"Lantern\"\noutput = \"site\"\nlink_prefix = \"f/\"\n";
// One good area after siteHead: lines 4 to 7.
constexpr const char* utilsArea = "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\nlisting = \"u.lst\"\n";

TEST(SiteFileTest, EveryMistakeIsReportedWhereItStands) {
  struct Case {
    std::string text;
    // The complete what() text, in the form file:line:column: message.
    const char* error;
  };
  const std::string head = siteHead;
  const std::string utils = utilsArea;
  // Bad values are reported ahead of missing keys, so many texts stop right after their mistake;
  // the output with a tab has no title either, yet the tab is reported. Limits are tried one step
  // beyond: 32768, 1000001 and a name of 33 characters. In the unknown-key case zz stands before
  // aa, so reporting in alphabetical order would fail. A page clash points at the page value if
  // the area has one, else at its name, from which the page is derived. A clash with numbered
  // pages points at whichever area comes later.
  const std::vector<Case> cases = {
      // TOML itself, in the parser's words.
      {"title = \"Lantern\noutput = \"site\"\n",
       "bbs/site.toml:1:17: Error while parsing string: unescaped control characters other than TAB (U+0009) are "
       "explicitly prohibited"},
      {head + "title = \"again\"\n",
       "bbs/site.toml:4:9: Error while parsing key-value pair: cannot redefine existing string 'title'"},

      // Keys that do not belong, the first one in the file reported.
      {"titel = \"Lantern\"\n" + head, "bbs/site.toml:1:1: unknown site key \"titel\"; did you mean \"title\"?"},
      {head + "name = \"utils\"\n", "bbs/site.toml:4:1: unknown site key \"name\"; it belongs in an [[area]] table"},
      {head + utils + "  zz = 1\naa = 2\n", "bbs/site.toml:8:3: unknown area key \"zz\"; dirlume.toml(5) lists the keys"},
      {head + utils + "output = \"x\"\n", 
       "bbs/site.toml:8:1: unknown area key \"output\"; it belongs at the top of the file, before the first [[area]]"},
      {head + utils + "footer_link = \"x\"\n",
       "bbs/site.toml:8:1: unknown area key \"footer_link\"; it belongs at the top of the file, before the first [[area]]"},
      {head + "[site]\n" + utils, "bbs/site.toml:4:2: unknown site key \"site\"; dirlume.toml(5) lists the keys"},

      // Values of the wrong type or out of range.
      {"title = 5\n", "bbs/site.toml:1:9: \"title\" must be a string"},
      {head + "[[area]]\nname = \"utils\"\ntitle = [\"x\"]\n", "bbs/site.toml:6:9: \"title\" must be a string"},
      {head + utils + "border = 1.5\n", "bbs/site.toml:8:10: \"border\" must be a whole number from 0 to 32767"},
      {head + utils + "border = \"2\"\n",
       "bbs/site.toml:8:10: \"border\" must be a whole number from 0 to 32767 without quotes, not \"2\""},
      {head + utils + "header_lines = -1\n", "bbs/site.toml:8:16: \"header_lines\" must be a whole number from 0 to 32767, not -1"},
      {"border = 32768\n" + head, "bbs/site.toml:1:10: \"border\" must be a whole number from 0 to 32767, not 32768"},
      {head + "format = \"fancy\"\n",
       "bbs/site.toml:4:10: \"format\" must be one of \"classic\", \"modern\", not \"fancy\""},
      {head + "lang = \"english language\"\n",
       "bbs/site.toml:4:8: \"lang\" must be a language tag such as \"en\" or \"de-CH\", not \"english language\""},
      {head + "lang = \"\"\n", "bbs/site.toml:4:8: \"lang\" must be a language tag such as \"en\" or \"de-CH\", not \"\""},
      {head + "lang = \"e\"\n", "bbs/site.toml:4:8: \"lang\" must be a language tag such as \"en\" or \"de-CH\", not \"e\""},
      {head + "lang = \"en-\"\n", "bbs/site.toml:4:8: \"lang\" must be a language tag such as \"en\" or \"de-CH\", not \"en-\""},
      {head + "link_case = \"upper\"\n",
       "bbs/site.toml:4:13: \"link_case\" must be one of \"lower\", \"as-is\", not \"upper\""},
      {head + utils + "link_case = true\n", "bbs/site.toml:8:13: \"link_case\" must be a string"},
      {head + "charset = \"koi8-r\"\n",
       "bbs/site.toml:4:11: \"charset\" must be one of \"cp437\", \"cp850\", \"cp852\", \"cp866\", \"cp1252\", "
       "\"iso-8859-1\", \"utf-8\", not \"koi8-r\""},
      {head + utils + "charset = 866\n", "bbs/site.toml:8:11: \"charset\" must be a string"},
      {head + utils + "continuation = \"auto\"\n",
       "bbs/site.toml:8:16: \"continuation\" must be one of \"any\", \"blank\", \"|\", \"+\", not \"auto\""},
      {head + utils + "continuation_column = -2\n",
       "bbs/site.toml:8:23: \"continuation_column\" must be a whole number from 0 to 32767, not -2"},
      {head + utils + "lang = \"fr\"\n", 
       "bbs/site.toml:8:1: unknown area key \"lang\"; it belongs at the top of the file, before the first [[area]]"},
      {head + "area = \"utils\"\n", "bbs/site.toml:4:8: \"area\" must be an array of tables, written [[area]]"},
      {head + "area = [1]\n", "bbs/site.toml:4:8: \"area\" must be an array of tables, written [[area]]"},
      {head + "[area]\nname = \"utils\"\n", "bbs/site.toml:4:1: \"area\" must be an array of tables, written [[area]]"},

      // Names of areas and files.
      {head + "[[area]]\nname = \"my utils\"\n",
       "bbs/site.toml:5:8: \"name\" must be 1 to 32 letters, digits, \"_\" or \"-\", not \"my utils\""},
      {head + "[[area]]\nname = \"\"\n",
       "bbs/site.toml:5:8: \"name\" must be 1 to 32 letters, digits, \"_\" or \"-\", not \"\""},
      {head + "[[area]]\nname = \"abcdefghijklmnopqrstuvwxyz0123456\"\n",
       "bbs/site.toml:5:8: \"name\" must be 1 to 32 letters, digits, \"_\" or \"-\", "
       "not \"abcdefghijklmnopqrstuvwxyz0123456\""},
      {head + utils + "page = \"sub/u.html\"\n",
       "bbs/site.toml:8:8: \"page\" must be a plain file name, not \"sub/u.html\""},
      {head + utils + "page = 'sub\\u.html'\n",
       "bbs/site.toml:8:8: \"page\" must be a plain file name, not \"sub\\\\u.html\""},
      {head + utils + "page = \"..\"\n", "bbs/site.toml:8:8: \"page\" must be a plain file name, not \"..\""},
      {head + utils + "page = \".\"\n", "bbs/site.toml:8:8: \"page\" must be a plain file name, not \".\""},
      {head + utils + "page = \".u.html\"\n",
       "bbs/site.toml:8:8: \"page\" must be a plain file name, not \".u.html\""},
      {head + utils + "page = \"\"\n", "bbs/site.toml:8:8: \"page\" must be a plain file name, not \"\""},
      {head + utils + "page = \"u\\u0007.html\"\n",
       "bbs/site.toml:8:8: \"page\" must be a plain file name, not \"u\\u0007.html\""},
      {"index = \"www/index.html\"\n" + head,
       "bbs/site.toml:1:9: \"index\" must be a plain file name, not \"www/index.html\""},
      {head + "[[area]]\nname = \"utils\"\ntitle = \"U\"\nlisting = \"\"\n",
       "bbs/site.toml:7:11: \"listing\" must be a path, not empty"},
      {"output = \"we\\tb\"\n",
       "bbs/site.toml:1:10: \"output\" must be a path without control bytes, not \"we\\u0009b\""},

      // Keys that are missing.
      {"output = \"site\"\n" + utils, "bbs/site.toml:1:1: site file has no \"title\"; add it at the top of the file"},
      {"title = \"Lantern\"\n" + utils, "bbs/site.toml:1:1: site file has no \"output\"; add it at the top of the file"},
      {head, "bbs/site.toml:1:1: site file has no [[area]] tables; add one for each file area"},
      {head + "area = []\n", "bbs/site.toml:4:8: site file has no [[area]] tables; add one for each file area"},
      {head + "[[area]]\ntitle = \"Utilities\"\n", "bbs/site.toml:4:1: area has no \"name\"; give it one, such as name = \"utils\""},
      {head + "[[area]]\nname = \"utils\"\nlisting = \"u.lst\"\n",
       "bbs/site.toml:4:1: area \"utils\" has no \"title\"; add it to the area's table"},
      {head + "[[area]]\nname = \"utils\"\ntitle = \"Utilities\"\n",
       "bbs/site.toml:4:1: area \"utils\" has no \"listing\"; add it to the area's table"},
      {"title = \"Lantern\"\noutput = \"site\"\n" + utils,
       "bbs/site.toml:3:1: area \"utils\" has no \"link_prefix\" and the site file gives no default; "
       "give one in the area or at the top of the file"},

      // Areas and pages that clash.
      {head + utils + utils, "bbs/site.toml:9:8: area name \"utils\" is already used by the area on line 4"},
      {head + utils + "[[area]]\nname = \"more\"\ntitle = \"More\"\nlisting = \"m.lst\"\npage = \"utils.html\"\n",
       "bbs/site.toml:12:8: page \"utils.html\" of area \"more\" is already the page of area \"utils\""},
      {"index = \"utils.html\"\n" + head + utils,
       "bbs/site.toml:6:8: page \"utils.html\" of area \"utils\" is the site's index page"},
      {head + utils + "page = \"index.html\"\n",
       "bbs/site.toml:8:8: page \"index.html\" of area \"utils\" is the site's index page"},
      {head + utils + "page = \"new.html\"\n",
       "bbs/site.toml:8:8: page \"new.html\" of area \"utils\" is the site's new-files page"},
      {"feed = \"u.xml\"\n" + head + utils + "page = \"u.xml\"\n",
       "bbs/site.toml:9:8: page \"u.xml\" of area \"utils\" is the site's feed"},
      {head + utils + "page = \"utils.json\"\n",
       "bbs/site.toml:8:8: page \"utils.json\" of area \"utils\" ends in .json, as the site's lists do"},
      {"new_page = \"index.html\"\n" + head + utils, "bbs/site.toml:1:12: \"new_page\" is the site's index page"},
      {"feed = \"site.json\"\n" + head + utils, "bbs/site.toml:1:8: \"feed\" ends in .json, as the site's lists do"},
      {"index = \"u.json\"\n" + head + utils, "bbs/site.toml:1:9: \"index\" ends in .json, as the site's lists do"},
      {head + "[[area]]\nname = \"site\"\ntitle = \"S\"\nlisting = \"s.lst\"\n",
       "bbs/site.toml:5:8: area name \"site\" would give its list the name of the site's list"},
      {"feed = \"new.html\"\n" + head + utils, "bbs/site.toml:1:8: \"feed\" is the new-files page"},
      {"format = \"modern\"\n" + head + utils + "page = \"search.html\"\n",
       "bbs/site.toml:9:8: page \"search.html\" of area \"utils\" is a file of the board's search"},
      {"format = \"modern\"\nindex = \"search.html\"\n" + head + utils,
       "bbs/site.toml:2:9: \"index\" is a file of the board's search"},
      {"format = \"modern\"\nfeed = \"opensearch.xml\"\n" + head + utils,
       "bbs/site.toml:2:8: \"feed\" is a file of the board's search"},
      {"search = \"no\"\n" + head + utils, "bbs/site.toml:1:10: \"search\" must be true or false"},

      // The numbered pages of an area take their names whatever its size.
      {head + utils + "[[area]]\nname = \"more\"\ntitle = \"More\"\nlisting = \"m.lst\"\npage = \"utils-2.html\"\n",
       "bbs/site.toml:12:8: page \"utils-2.html\" of area \"more\" is the name of page 2 of area \"utils\"; "
       "give it another name, or set \"page_files\" = 0 in that area"},
      {head + "[[area]]\nname = \"more\"\ntitle = \"More\"\nlisting = \"m.lst\"\npage = \"utils-13.html\"\n" + utils +
           "page_files = 10\n",
       "bbs/site.toml:13:14: the numbered pages of area \"utils\" (\"page_files\") would be named as page "
       "\"utils-13.html\" of area \"more\"; give one of them another name, or set \"page_files\" = 0 here"},
      {"index = \"utils-2.html\"\n" + head + utils,
       "bbs/site.toml:6:8: the numbered pages of area \"utils\" (\"page_files\") would be named as the site's file "
       "\"utils-2.html\"; give one of them another name, or set \"page_files\" = 0 here"},
      {head + utils + "page_files = 1000001\n",
       "bbs/site.toml:8:14: \"page_files\" must be a whole number from 0 to 1000000, not 1000001"},

      // What's new.
      {"new_page = true\n" + head + utils, "bbs/site.toml:1:12: \"new_page\" must be a plain file name or false"},
      {"feed = \"a/b.xml\"\n" + head + utils, "bbs/site.toml:1:8: \"feed\" must be a plain file name, not \"a/b.xml\""},
      {"json = \"no\"\n" + head + utils, "bbs/site.toml:1:8: \"json\" must be true or false"},
      {"new_days = -3\n" + head + utils, "bbs/site.toml:1:12: \"new_days\" must be a whole number from 0 to 32767, not -3"},
      {"base_url = \"bbs.example.org\"\n" + head + utils,
       "bbs/site.toml:1:12: \"base_url\" must be an http or https address with a host, not \"bbs.example.org\""},
      {"base_url = \"https://a b/\"\n" + head + utils,
       "bbs/site.toml:1:12: \"base_url\" must be an http or https address with a host, not \"https://a b/\""},
  };
  // The path is printed in messages just as passed in, so the expected texts start with
  // "bbs/site.toml". The loop goes on after a mismatch and prints the text that caused it.
  for (const Case& c : cases) EXPECT_EQ(errorText(c.text, "bbs/site.toml"), c.error) << c.text;
}

TEST(SiteFileTest, WhatsNewCanBeSetOrLeftOut) {
  // The new keys go in front of siteHead because after utilsArea they would belong to the area and
  // be refused as unknown there.
  const Site site = parseSite(std::string("new_page = false\nfeed = 'latest.xml'\nnew_days = 7\n") +
                                  "base_url = 'https://bbs.example.org/files/'\n" + siteHead + utilsArea,
                              "site.toml");
  // False switches the page off and leaves the optional empty. True is refused, as the table of
  // mistakes shows, because it names no file.
  EXPECT_EQ(site.newPage, std::nullopt);
  EXPECT_EQ(site.feed, std::optional<std::string>("latest.xml"));
  EXPECT_EQ(site.newDays, 7);
  EXPECT_EQ(site.baseUrl, "https://bbs.example.org/files/");
  EXPECT_EQ(parseSite(std::string("feed = false\n") + siteHead + utilsArea, "site.toml").feed, std::nullopt);
  // The text doesn't mention json, so this is the built-in default; the next check turns it off.
  EXPECT_TRUE(site.json);
  EXPECT_FALSE(parseSite(std::string("json = false\n") + siteHead + utilsArea, "site.toml").json);
}

// The name "search.html" is reserved only while the board has a search. The table of mistakes
// refuses it on a modern board; here it is accepted on a classic one and on a modern one with
// search = false.
TEST(SiteFileTest, ASearchFileNameIsFreeWhereThereIsNoSearch) {
  const std::string page = std::string(utilsArea) + "page = 'search.html'\n";
  for (const char* top : {"format = 'classic'\n", "format = 'modern'\nsearch = false\n"}) {
    SCOPED_TRACE(top);
    const Site site = parseSite(std::string(top) + siteHead + page, "site.toml");
    EXPECT_EQ(site.areas.front().page, "search.html");
    EXPECT_FALSE(boardHasSearch(site));
  }
  // A modern board has a search unless it is turned off, so format alone is enough for true.
  EXPECT_TRUE(boardHasSearch(parseSite(std::string("format = 'modern'\n") + siteHead + utilsArea, "site.toml")));
}

// Looks at the separate fields of the error, where the table above sees only the joined text. The
// message field holds neither the file nor the position.
TEST(SiteFileTest, TheErrorKeepsFileLineColumnAndMessage) {
  try {
    parseSite(std::string(siteHead) + utilsArea + "border = -3\n", "site.toml");
    // Without this, a parse that succeeds would skip the catch block and the test would pass
    // having checked nothing.
    FAIL() << "no error";
  } catch (const SiteFileError& error) {
    EXPECT_EQ(error.file, "site.toml");
    EXPECT_EQ(error.line, 8);
    EXPECT_EQ(error.column, 10);
    EXPECT_EQ(error.message, "\"border\" must be a whole number from 0 to 32767, not -3");
  }
}

TEST(SiteFileTest, AFileThatCannotBeReadIsAnErrorAtItsStart) {
  // The parent folder is missing too, so the file can't exist unless something creates
  // "no-such-folder" in the temporary directory.
  const fs::path missing = fs::path(testing::TempDir()) / "no-such-folder" / "site.toml";
  try {
    readSiteFile(missing);
    FAIL() << "no error";
  } catch (const SiteFileError& error) {
    // With no text to point into, the position is 1:1. The reason is the system's own error text,
    // so this check is tied to platforms that word it this way.
    EXPECT_EQ(error.what(), missing.string() + ":1:1: cannot read: No such file or directory");
  }
  // A folder is a case apart from a missing file: on Linux it can be opened for reading and only
  // the read itself fails. It must end in an error and not be taken for an empty site file.
  const fs::path folder = testing::TempDir();
  try {
    readSiteFile(folder);
    FAIL() << "no error";
  } catch (const SiteFileError& error) {
    EXPECT_EQ(error.message, "cannot read: Is a directory");
  }
}

TEST(SiteFileTest, TheExampleSiteIsAccepted) {
  // DIRLUME_SOURCE_DIR has to be defined by the build as a string literal naming the source tree;
  // the test reads the real example from there.
  const fs::path file = fs::path(DIRLUME_SOURCE_DIR) / "examples" / "site.toml";
  const Site site = readSiteFile(file);
  EXPECT_EQ(site.output, file.parent_path() / "site");
  ASSERT_EQ(site.areas.size(), 2u);
  for (const SiteArea& area : site.areas) {
    // Parsing succeeds above with listings that are just names in a string, so the presence of the
    // example's listing files is checked here separately.
    EXPECT_TRUE(fs::is_regular_file(area.listing)) << area.listing;
    EXPECT_EQ(area.headerLines, "4");
  }
  // These values mirror examples/site.toml, so an edit to its areas, their order or its
  // header_lines has to be matched here.
  EXPECT_EQ(site.areas[0].linkPrefix, "files/utils/");
  EXPECT_EQ(site.areas[1].page, "uploads.html");
}

}  // namespace
}  // namespace dirlume
