/*
 * Writes the page of a single file: its facts, a download link, the FILE_ID.DIZ text and members
 * of its archive, and a link back to its row in the listing. Everything goes to the writer from
 * top to bottom, so the order of the calls is the order of the markup. The page lies in a folder
 * named by the area, which is why its relative links begin with "../".
 */
#include "render/modern/modern_file_page.h"

#include <array>

#include "render/diz_text.h"
#include "render/html_text.h"
#include "render/page_numbers.h"
#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_shell.h"
#include "render/pcboard_text.h"
#include "render/size_text.h"

namespace dirlume {
namespace {

constexpr std::string_view pageEnding = ".html";
constexpr unsigned char firstPrintable = 32;
constexpr unsigned char deleteByte = 127;

// Whether a link prefix leads somewhere by itself (a scheme, or the
// server's root) rather than from the output folder.
bool isAbsolute(std::string_view prefix) {
  if (prefix.starts_with('/')) return true;
  const std::size_t colon = prefix.find(':');
  return colon != std::string_view::npos && prefix.find('/') > colon;
}

// Not to be confused with page.writeText, which takes the markup: names, descriptions and titles
// go through writeSettingHtml here.
void writeText(OutputWriter& page, std::string_view text) { writeSettingHtml(page, text); }

// Without a date nothing is written, and the cell or <dd> around it stays in place, empty.
void writeDate(OutputWriter& page, const std::optional<CalendarDate>& date) {
  if (!date) return;
  const std::array<char, 10> iso = isoDateChars(*date);
  page.writeText("<time datetime=\"");
  page.writeText({iso.data(), iso.size()});
  page.writeText("\">");
  page.writeText({iso.data(), iso.size()});
  page.writeText("</time>");
}

void writeMembers(OutputWriter& page, const ArchiveRecord& archive) {
  page.writeText("<h2>Contents</h2>\n<table class=\"members\">\n<caption>");
  // The count is the record's memberCount, not the number of rows below. With 12 members, a cut
  // reading and the format "ZIP" it reads "12 members, not all read (ZIP)".
  writeText(page, std::to_string(archive.memberCount) + (archive.memberCount == 1 ? " member" : " members") +
                      (archive.cut ? ", not all read" : "") + " (" + archive.format + ")");
  page.writeText("</caption>\n<thead><tr><th scope=\"col\">Name</th><th scope=\"col\" class=\"size\">Size</th>"
                 "<th scope=\"col\" class=\"date\">Date</th></tr></thead>\n<tbody>\n");
  for (const MemberRecord& member : archive.members) {
    page.writeText("<tr><td>");
    writeText(page, member.name);
    page.writeText("</td><td class=\"size\">");
    // A folder's size is left out even when the record has one.
    if (member.size && !member.folder) page.writeText(exactSizeText(*member.size).text());
    page.writeText("</td><td class=\"date\">");
    writeDate(page, member.date);
    page.writeText("</td></tr>\n");
  }
  page.writeText("</tbody>\n</table>\n");
}

}  // namespace

// Bytes of 128 and above pass, so names beyond ASCII have a page; an empty name has none.
bool hasFilePage(std::string_view diskName) {
  if (diskName.empty()) return false;
  for (char c : diskName) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < firstPrintable || byte == deleteByte) return false;
  }
  return true;
}

std::string filePageName(std::string_view area, std::string_view diskName) {
  return std::string(area).append(1, '/').append(diskName).append(pageEnding);
}

// Must lead to the file filePageName names, so the case is kept: area "files" and "A B.ZIP" give
// "files/A%20B.ZIP.html" here and "files/A B.ZIP.html" there.
std::string filePageAddress(std::string_view area, std::string_view diskName) {
  std::string address = encodedLinkPrefix(area);
  address += '/';
  appendLinkName(address, diskName, LinkCase::asIs, Charset::utf8);
  address += pageEnding;
  return address;
}

void writeModernFilePage(OutputWriter& page, const PageSettings& settings, const FileRecord& file,
                         const DiskFile& disk) {
  writeModernHead(page, settings.language, file.name);
  page.writeText("<h1>");
  writeText(page, file.name);
  page.writeText("</h1>\n<dl class=\"file\">\n<dt>Size</dt><dd>");
  if (file.size) page.writeText(exactSizeText(*file.size).text());
  page.writeText("</dd>\n<dt>Date</dt><dd>");
  writeDate(page, file.date);
  page.writeText("</dd>\n");
  if (!file.description.empty()) {
    page.writeText("<dt>Description</dt><dd>");
    for (std::size_t at = 0; at < file.description.size(); ++at) {
      if (at > 0) page.writeText("<br>");
      writeText(page, file.description[at]);
    }
    page.writeText("</dd>\n");
  }
  if (!file.sha256.empty()) {
    page.writeText("<dt>SHA-256</dt><dd><code class=\"sha256\">");
    page.writeText(file.sha256);
    page.writeText("</code></dd>\n");
  }
  page.writeText("</dl>\n<p class=\"download\"><a href=\"");
  // The file page lies one folder below the area's page.
  if (!isAbsolute(settings.fileLinkPrefix)) page.writeText("../");
  page.writeText(linkPrefixMarkup(settings.fileLinkPrefix));
  // The link leads to the name on disk in its own case, while its text shows the name in the
  // record.
  writeLinkName(page, disk.name, LinkCase::asIs, settings.charset);
  page.writeText("\" download>Download ");
  writeText(page, file.name);
  page.writeText("</a></p>\n");

  // The text comes from the disk file's archive and the members from the record's, each tested by
  // itself, so "Contents not shown." can follow a FILE_ID.DIZ.
  if (disk.archive && !disk.archive->description.empty()) {
    page.writeText("<h2>FILE_ID.DIZ</h2>\n<pre class=\"banner\" tabindex=\"0\">");
    PcboardText text(page, settings.charset);
    bool first = true;
    for (std::string_view line : dizLines(disk.archive->description)) {
      if (!first) page.writeText("\n");
      first = false;
      text.writeBanner(line);
    }
    // One PcboardText serves all the lines, and is ended before </pre> so that whatever it still
    // writes falls inside the block.
    text.endCell();
    page.writeText("</pre>\n");
  }
  if (file.archive) {
    writeMembers(page, *file.archive);
  } else {
    page.writeText("<p class=\"contents\">Contents not shown.</p>\n");
  }
  page.writeText("<p class=\"back\"><a href=\"../");
  // The row is on the numbered page that holds it.
  writeLinkPrefix(page, numberedPageName(settings.listPage, file.page));
  page.writeText("#");
  page.writeText(file.anchor);
  page.writeText("\">Back to ");
  writeText(page, settings.pageTitle);
  page.writeText("</a></p>\n");
  writeModernEnd(page);
}

}  // namespace dirlume
