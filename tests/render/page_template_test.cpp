/*
 * Checks the bytes of a classic page outside and around its file rows. A page is made by three
 * calls on one OutputWriter, in this order: writePageStart for the head, caption and column
 * titles, convertListing for the rows, and writePageEnd for the closing table, back link and
 * footer. The tests gather the output in a SinkRecord and read it after closing the writer. They
 * share one set of settings, which each test copies and may change, and dates are passed in so
 * that the caption is the same on every run.
 */
#include "render/classic/classic_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "build_settings.h"
#include "errors/run_error.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

// The values hold quotes, ampersands, angle brackets and a border width that is no number, so the
// expected page shows how each is written: just as given.
PageSettings sampleSettings() {
  PageSettings answers;
  answers.sourceFile = "files.lst";
  answers.pageTitle = "Files of <The> BBS & \"Co\"";
  answers.backgroundImage = "";
  answers.borderWidth = "2abc";
  answers.outputFile = "files.htm";
  answers.fileLinkPrefix = "files/";
  answers.backLinkText = "Main <menu>";
  answers.backLinkTarget = "index.htm?a=\"b\"&c";
  answers.headerLinesToSkip = 1;
  return answers;
}

TEST(PageTemplateTest, WritesTheWholePageAroundTheRows) {
  PageSettings answers = sampleSettings();
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  writePageStart(page, answers, CalendarDate{1996, 3, 5});
  ListingReader listing(std::make_unique<MemorySource>(
      "Header line\r\n"
      "ABC.ZIP           812  01-15-96 A <tiny> tool\r\n"
      "                                with docs\r\n"));
  convertListing(answers, listing, page);
  writePageEnd(page, answers);
  page.close();

  // The header line is skipped. The file's name is in lower case both in the link and in its text,
  // the size keeps its padding, angle brackets in the description become parentheses, and the
  // second description line joins the first with no space between. The row of empty cells belongs
  // to the page start, not to the listing.
  const std::string expected =
      "<HTML>\r\n"
      "<HEAD>\r\n"
      "<TITLE>Files of <The> BBS & \"Co\"</TITLE>\r\n"
      "</HEAD>\r\n"
      "<BODY BACKGROUND=\"\">\r\n"
      "<CENTER><TABLE BORDER=2abc>\r\n"
      "<CAPTION ALIGN=top><H2><B>Files of <The> BBS & \"Co\""
      "<br><i><b><font SIZE=+1>(Last updated on the 5th of March 1996)</font></H2></B></I></CAPTION>\r\n"
      "<TR><TD ALIGN=MIDDLE><B><I> FILE NAME </TD><TD ALIGN=MIDDLE><B><I> SIZE </TD>"
      "<TD ALIGN=MIDDLE><B><I> DATE </TD><TD ALIGN=MIDDLE><B><I> DESCRIPTION </TD></TR>\r\n"
      "<TR><TD ALIGN=LEFT VALIGN=TOP></TD><TD ALIGN=RIGHT VALIGN=TOP></TD><TD ALIGN=MIDDLE VALIGN=TOP>"
      "</TD><TD></TD></TR>\r\n"
      "<TR><TD ALIGN=LEFT VALIGN=TOP><a href=\"files/abc.zip\">abc.zip</TD><TD ALIGN=RIGHT VALIGN=TOP>     812"
      "</TD><TD ALIGN=MIDDLE VALIGN=TOP>01-15-96</TD><TD>A (tiny) toolwith docs"
      "</TABLE></CENTER>"
      "<p><b><i>Go back to <a HREF=\"index.htm?a=\"b\"&c\">Main <menu></a></i></b>&nbsp;</p>"
      "<div align=center><p>"
      "<hr width=\"100%\"><b><i><a HREF=\"" +
      std::string(settings::programHomeAddress) +
      "\">DIRLUME</a></i></b>"
      "<b><i> Version 2.02R" +
      std::string(settings::authorCredit) +
      "<br></a>Visit our home pages at <a HREF=\"" + std::string(settings::makerHomeAddress) + "\">" +
      std::string(settings::makerHomeLabel) +
      "</a></i></b>"
      "<hr width=\"100%\"></p></div>"
      "<div align=center><p></p></div>";
  EXPECT_EQ(record.bytes, expected);
  // The caption is made for the page; the settings stay as they were given.
  EXPECT_EQ(answers.pageTitle, sampleSettings().pageTitle);
}

TEST(PageTemplateTest, PageStartIsNineLinesAndAnEmptyListingLeavesTen) {
  PageSettings answers = sampleSettings();
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  writePageStart(page, answers, CalendarDate{1999, 12, 31});
  page.writeText("|");  // the first byte after the page start
  writePageEnd(page, answers);
  page.close();
  const std::string& bytes = record.bytes;
  std::size_t lineEnds = 0;
  // Steps over both bytes of each line end found, so each is counted once.
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lineEnds;
  // The count covers the whole page, so the page end adds no line end of its own. The next check
  // shows the ninth directly before the marker.
  EXPECT_EQ(lineEnds, 9u);
  EXPECT_NE(bytes.find("</TD></TR>\r\n|</TABLE></CENTER>"), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("<div align=center><p></p></div>"));
}

TEST(PageTemplateTest, TitleMayNotGrowBeyondTheTextLimit) {
  // What the caption adds to the title, 70 bytes for this date. Its length changes with the day
  // and the month, so the date must match the one passed below.
  const std::size_t extension =
      std::string("<br><i><b><font SIZE=+1>(Last updated on the 5th of March 1996)</font>").size();
  // The longest title that fits, 32697 bytes, and one byte more, which must raise the error.
  for (std::size_t length : {32767 - extension, 32767 - extension + 1}) {
    PageSettings answers = sampleSettings();
    answers.pageTitle.assign(length, 't');
    SinkRecord record;
    OutputWriter page(std::make_unique<MemorySink>(record));
    const int error = errorOf([&] { writePageStart(page, answers, CalendarDate{1996, 3, 5}); });
    EXPECT_EQ(error, length + extension > 32767 ? illegalFunctionCall : 0) << length;
    page.close();
    const std::size_t caption = record.bytes.find("<CAPTION ALIGN=top><H2><B>");
    if (error == 0) {
      // At the limit the title and its addition fill the caption to exactly 32767 bytes, so
      // nothing was cut to make it fit.
      EXPECT_EQ(record.bytes.find("</H2>", caption) - caption - std::string("<CAPTION ALIGN=top><H2><B>").size(), 32767u)
          << length;
    }
  }
}

}  // namespace
}  // namespace dirlume
