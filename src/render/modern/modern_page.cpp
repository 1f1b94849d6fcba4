#include "render/modern/modern_page.h"

#include <array>
#include <string>
#include <string_view>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "listing/layouts.h"
#include "render/diz_text.h"
#include "render/html_text.h"
#include "render/link_address.h"
#include "render/modern/modern_cells.h"
#include "render/modern/modern_file_page.h"
#include "render/modern/modern_pages.h"
#include "render/modern/modern_shell.h"
#include "render/pcboard_text.h"
#include "render/row_ids.h"
#include "system/spill_store.h"

namespace dirlume {
namespace {

constexpr std::string_view tableHead =
    "<table id=\"files\">";
constexpr std::string_view columnHeads =
    "<thead><tr>"
    "<th scope=\"col\" class=\"name\" data-sort=\"text\">File</th>"
    "<th scope=\"col\" class=\"size\" data-sort=\"number\">Size</th>"
    "<th scope=\"col\" class=\"date\" data-sort=\"date\">Date</th>"
    "<th scope=\"col\" class=\"desc\" data-sort=\"text\">Description</th>"
    "</tr></thead><tbody>";

// The banner: a region named for what it is, focusable so that the keyboard
// can scroll a line wider than the view.
constexpr std::string_view bannerStart = "<pre class=\"banner\" tabindex=\"0\" role=\"region\" aria-label=\"Banner\">";

// A heading's row around its text.
constexpr std::string_view headingRowStart = "<tr class=\"heading\"><th colspan=\"4\" scope=\"rowgroup\">";
constexpr std::string_view headingRowEnd = "</th></tr>";
// The heading of the section a numbered page begins inside, at its top.
constexpr std::string_view continuedHeadingStart =
    "<tr class=\"heading continued\"><th colspan=\"4\" scope=\"rowgroup\">";
constexpr std::string_view continuedHeadingEnd = " <span class=\"continued\">(continued)</span></th></tr>";

// After the name of a listed file that the area's files folder lacks.
constexpr std::string_view unavailableMark = " <small class=\"unavailable\">(not available)</small>";

// What a file's name needs beyond a copy of its bytes, a bit for each
// byte that needs it: the plain text of its row's id (a byte beyond
// printable ASCII, a blank, or "@", which may start a code), escaping in the
// page, encoding in its link (all but A-Z a-z 0-9 - . _ ~).
constexpr unsigned plainWork = 1;
constexpr unsigned escaping = 2;
constexpr unsigned linkEncoding = 4;

constexpr std::array<unsigned char, 256> nameNeeds = [] {
  std::array<unsigned char, 256> needs{};
  for (std::size_t byte = 0; byte < needs.size(); ++byte) {
    const bool printable = byte > ' ' && byte < 127 && byte != '@';
    const bool markup = byte == '&' || byte == '<' || byte == '>' || byte == '"';
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
    needs[byte] = static_cast<unsigned char>((printable ? 0U : plainWork) | (markup ? escaping : 0U) |
                                             (unreserved ? 0U : linkEncoding));
  }
  return needs;
}();

// Writes the page's part of the listing from its events.
class ModernRows final : public ListingEvents, private OutputWriter::Owed {
 public:
  // With `split`, the rows are held in `page` until the listing's end and
  // `split` is told where each page of them ends.
  ModernRows(const PageSettings& settings, const CalendarDate& today, OutputWriter& page, PageSplit* split = nullptr)
      : split_(split),
        settings_(settings),
        today_(today),
        page_(page),
        text_(page, settings.charset),
        glyphs_(htmlGlyphs(settings.charset)),
        decoder_(charsetDecoder(settings.charset)),
        linkNames_(settings.linkCase, settings.charset),
        diskLinkNames_(LinkCase::asIs, settings.charset),
        linkStart_("<a href=\"" + linkPrefixMarkup(settings.fileLinkPrefix)) {
    if (settings.disk) {
      for (const DiskFile& file : settings.disk->files) onDisk_.emplace(file.name, &file);
    }
  }

  // The banner is opened by the first header line that shows something;
  // blank lines before it are left out, and those after the last such line
  // too, so that the box holds no empty rows at its edges.
  void bannerLine(std::string_view line) override {
    if (!showsText(line, true)) {
      text_.followBanner(line);
      if (bannerOpen_) ++pendingBreaks_;
      return;
    }
    if (!bannerOpen_) {
      page_.writeText(bannerStart);
      bannerOpen_ = true;
    }
    for (; pendingBreaks_ > 0; --pendingBreaks_) page_.writeText("\n");
    text_.writeBanner(line);
    pendingBreaks_ = 1;
  }

  void bannerEnd() override {
    if (bannerOpen_) {
      text_.endCell();
      page_.writeText("</pre>\n");
    }
    writeModernFilter(page_, settings_.search);
    if (split_) split_->tableStart();
    page_.writeText(tableHead);
    writeModernCaption(page_, settings_.pageTitle, today_);
    page_.writeText(columnHeads);
    if (split_) split_->rowsStart();
  }

  void fileStart(const ListedFile& file) override {
    const bool linked = !file.offline && !file.unavailable && !file.name.empty();
    // A download of the files folder has a page of its own, which links
    // back to its row.
    const bool ownPage = linked && hasFilePage(file.diskName);
    settleRow();
    // A page of its own writes out its rows' ids a batch at a time, before
    // this row's is prepared.
    if (batched() && ids_.held() == RowIds::heldLimit) page_.settleOwed();
    if (split_) split_->fileStart();
    sections_.fileStart();
    page_.writeText(file.offline ? "<tr class=\"offline\" id=\"" : file.unavailable ? "<tr class=\"unavailable\" id=\"" : "<tr id=\"");
    // What the name needs beyond a copy, found in one look at its bytes.
    unsigned needs = 0;
    for (const char c : file.name) needs |= nameNeeds[static_cast<unsigned char>(c)];
    ids_.prepare((needs & plainWork) != 0 ? plainTextOf(plainName_, file.name, settings_.charset) : file.name);
    // The id as if the name were new, while the table of ids is fetched
    // from memory; what a name met again adds is put in after it when the
    // next row starts (or this one ends, for records that take the id; or,
    // on a page of its own, when its batch is made), or before the buffer is
    // written out if that comes first. Unless the id itself would reach the
    // buffer's end.
    if (ids_.id().size() < page_.roomBeforeWriteOut() && batched()) {
      page_.writeText(ids_.id());
      heldAt_.push_back(page_.place());
      ids_.hold();
      page_.hold(*this);
    } else if (ids_.id().size() < page_.roomBeforeWriteOut()) {
      page_.writeText(ids_.id());
      owedAt_ = page_.place();
      owing_ = true;
      page_.hold(*this);
    } else {
      // The rows held before are made whole first, in their order.
      page_.settleOwed();
      ids_.suffix();
      page_.writeText(ids_.id());
    }
    writeRowStart(file, needs, linked, ownPage);
    page_.writeText(descriptionCellStart);
    description_ = DescriptionLines{};
    description_.lineStart(page_);
    text_.write(file.description);
    // A file listed with no description shows the one it carries.
    if (file.description.empty() && !file.diskName.empty()) {
      if (auto found = onDisk_.find(file.diskName); found != onDisk_.end() && found->second->archive) {
        bool first = true;
        for (std::string_view line : dizLines(found->second->archive->description)) {
          if (!first) description_.lineStart(page_);
          first = false;
          text_.write(line);
        }
      }
    }
  }

  // The most the row's start after its id may take (writeRowStart): each
  // byte of a name as 16 at most, of a listed size or date as 8.
  std::size_t mostOfRowStart(const ListedFile& file) const {
    constexpr std::size_t markup = 1024;
    constexpr std::size_t perNameByte = 16;
    constexpr std::size_t perListedByte = 8;
    return markup + linkStart_.size() + file.sha256.size() + perNameByte * (file.name.size() + file.diskName.size()) +
           perListedByte * (file.size.size() + file.date.size());
  }

  // The row's start after its id: the name's cell, linked, the size and the
  // date, up to the description's cell. Put in one room of the page, sized
  // for the most it may take; a row too long for one goes through a
  // scratch buffer of its own.
  void writeRowStart(const ListedFile& file, unsigned needs, bool linked, bool ownPage) {
    details_.clear();
    if (ownPage) details_ = filePageAddress(settings_.listName, file.diskName);
    const std::string_view details = details_;
    const std::size_t most = mostOfRowStart(file) + details.size();
    if (most <= OutputWriter::roomLimit) {
      page_.wrote(putRowStart(page_.room(most), file, needs, linked, details));
      return;
    }
    longRow_.resize(most);
    const char* const end = putRowStart(longRow_.data(), file, needs, linked, details);
    page_.writeText({longRow_.data(), static_cast<std::size_t>(end - longRow_.data())});
  }

  // The same at `out`, which has room for mostOfRowStart of the file and
  // the address of its own page (`details`, empty for none); gives the end.
  char* putRowStart(char* out, const ListedFile& file, unsigned needs, bool linked, std::string_view details) const {
    out = putMarkup(out, "\"><td class=\"name\"");
    // Hex digits: nothing to escape.
    if (!file.sha256.empty()) {
      out = putMarkup(out, " data-sha256=\"");
      out = putText(out, file.sha256);
      *out++ = '"';
    }
    *out++ = '>';
    if (linked) {
      out = putText(out, linkStart_);
      // The name as the files folder spells it, when the area has one.
      if (!file.diskName.empty()) {
        out = diskLinkNames_.put(out, file.diskName);
      } else if ((needs & linkEncoding) == 0) {
        out = linkNames_.putUnreserved(out, file.name);
      } else {
        out = linkNames_.put(out, file.name);
      }
      out = putMarkup(out, "\">");
    }
    if ((needs & (plainWork | escaping)) == 0) {
      out = putText(out, file.name);
    } else {
      out = putListingHtml(out, file.name, glyphs_, decoder_);
    }
    if (linked) out = putMarkup(out, "</a>");
    if (!details.empty()) {
      out = putMarkup(out, " <a class=\"details\" href=\"");
      out = putMarkup(out, details);
      out = putMarkup(out, "\">details</a>");
    }
    if (file.unavailable) out = putMarkup(out, unavailableMark);
    out = putMarkup(out, "</td>");
    if (file.bytes) {
      out = putSizeCell(out, *file.bytes);
    } else {
      out = putMarkup(out, "<td class=\"size\">");
      out = putListingHtml(out, file.size, glyphs_, decoder_);
      out = putMarkup(out, "</td>");
    }
    if (file.listed) return putDateCell(out, *file.listed);
    out = putMarkup(out, "<td class=\"date\">");
    out = putListingHtml(out, file.date, glyphs_, decoder_);
    return putMarkup(out, "</td>");
  }

  void descriptionLine(std::string_view text) override {
    description_.lineStart(page_);
    text_.write(text);
  }

  void fileEnd() override {
    // While the next line is read, what a name met again is compared with
    // is fetched.
    if (owing_) ids_.look();
    if (idsShared_) settleId();
    text_.endCell();
    page_.writeText("</td></tr>");
  }

  // A line of nothing but blanks and codes is no heading: it is left out.
  void heading(std::string_view line) override {
    settleRow();
    if (!showsText(line, false)) return;
    if (!split_) {
      sections_.headingStart(page_);
      page_.writeText(headingRowStart);
      text_.write(line);
      text_.endCell();
      page_.writeText(headingRowEnd);
      return;
    }
    HeadingPlaces places;
    places.groupEnd = split_->at();
    sections_.headingStart(page_);
    places.rowStart = split_->at();
    page_.writeText(headingRowStart);
    places.textStart = split_->at();
    text_.write(line);
    text_.endCell();
    places.textEnd = split_->at();
    page_.writeText(headingRowEnd);
    split_->heading(places);
  }

  void tableEnd() {
    settleId();
    tableEnd(page_);
  }
  static void tableEnd(OutputWriter& page) { page.writeText("</tbody></table>\n"); }
  // The rows' ids for the records of the same reading: from now on each
  // row's id is whole when its file's end is told.
  const std::string& shareIds() {
    page_.settleOwed();
    idsShared_ = true;
    return ids_.id();
  }
  // Puts in what the last row's id still owes; the rows end here.
  void endRows() { settleId(); }

  ~ModernRows() override {
    if (owing_ || ids_.held() != 0) page_.release();
  }
  ModernRows(const ModernRows&) = delete;
  ModernRows& operator=(const ModernRows&) = delete;

 private:
  // Told by the page before it writes out its buffer.
  void settle() override {
    if (ids_.held() != 0) {
      settleHeld();
      return;
    }
    owing_ = false;
    if (const std::string_view suffix = ids_.suffix(); !suffix.empty()) page_.insert(owedAt_, suffix);
  }
  // The last row's id made whole, if it is owed a row behind (held rows
  // wait for their batch).
  void settleRow() {
    if (owing_) page_.settleOwed();
  }
  // Every row's id made whole, if one is not yet.
  void settleId() {
    if (!owing_ && ids_.held() == 0) return;
    page_.settleOwed();
  }
  // Rows not split into pages of their own nor sharing their ids with
  // records: their ids are held a batch at a time, their fetches from
  // memory overlapping, and their suffixes put in together.
  bool batched() const { return split_ == nullptr && !idsShared_; }
  void settleHeld() {
    ids_.settleHeld();
    insertions_.clear();
    for (std::size_t row = 0; row < heldAt_.size(); ++row) {
      if (const std::string_view suffix = ids_.heldSuffix(row); !suffix.empty()) {
        insertions_.push_back({heldAt_[row], suffix});
      }
    }
    page_.insert(insertions_);
    ids_.dropHeld();
    heldAt_.clear();
  }

  PageSplit* split_;
  const PageSettings& settings_;
  CalendarDate today_;
  OutputWriter& page_;
  PcboardText text_;
  const HtmlGlyphs& glyphs_;  // of the names
  const CharsetDecoder& decoder_;
  const LinkNames linkNames_;      // of a listed name, in the link case
  const LinkNames diskLinkNames_;  // of a name as the files folder spells it
  ModernSections sections_;
  DescriptionLines description_;  // of the open file's row
  RowIds ids_;
  std::string plainName_;  // room for a file's name as plain text, which its row's id is made from
  std::string longRow_;    // the start of a row too long for one room of the page
  std::string details_;    // the address of the open row's own page; empty for none
  const std::string linkStart_;  // every file link up to its name: the same for every row
  std::unordered_map<std::string_view, const DiskFile*> onDisk_;  // the files folder's, by name
  std::size_t owedAt_ = 0;  // where in the page's buffer the last row's id ends as if its name were new
  bool owing_ = false;      // until what that id may add is put in there
  std::vector<std::size_t> heldAt_;  // where each held row's id ends in the buffer, as if its name were new
  std::vector<OutputWriter::Insertion> insertions_;  // room for the held rows' suffixes
  static_assert(RowIds::heldLimit * RowIds::mostSuffix <= OutputWriter::insertLimit,
                "a batch of suffixes fits behind the buffer");
  bool idsShared_ = false;  // whether the records take each row's id at its file's end
  bool bannerOpen_ = false;
  int pendingBreaks_ = 0;  // line ends owed to the banner before its next line that shows something
};

class ModernPage final : public ListingOutput {
 public:
  ModernPage(OutputWriter& page, const PageSettings& settings, const CalendarDate& today)
      : page_(page), settings_(settings), today_(today), rows_(settings, today, page) {}

  void start() override {
    checkModernTitle(settings_.pageTitle, today_);
    writeModernHead(page_, settings_.language, settings_.pageTitle, settings_.board.feed, settings_.search);
  }
  ListingEvents* events() override { return &rows_; }
  const std::string* shareRowIds() override { return &rows_.shareIds(); }
  void finish(const ListingSummary&) override {
    rows_.tableEnd();
    writeModernBackLink(page_, settings_.backLinkText, settings_.backLinkTarget);
    writeModernEnd(page_, settings_.board);
  }

 private:
  OutputWriter& page_;
  const PageSettings& settings_;
  CalendarDate today_;
  ModernRows rows_;
};

// The page of a listing that may take more than one: its rows held until
// the listing's end, when the number of pages is known, then each page
// written whole. One page is written as ModernPage writes it.
class NumberedModernPages final : public ListingOutput {
 public:
  NumberedModernPages(OutputWriter& page, const PageSettings& settings, const CalendarDate& today)
      : page_(page),
        settings_(settings),
        today_(today),
        held_(std::make_unique<HeldBytes>(bytes_)),
        split_(held_, bytes_, settings.pageFiles),
        rows_(settings, today, held_, &split_) {}

  // The head waits for the end, which knows the pages it links to.
  void start() override { checkModernTitle(settings_.pageTitle, today_); }
  ListingEvents* events() override { return &rows_; }
  const std::string* shareRowIds() override { return &rows_.shareIds(); }
  void finish(const ListingSummary&) override {
    rows_.endRows();
    held_.close();
    const PageParts parts = split_.parts();
    if (parts.pages.size() == 1) {
      writeModernHead(page_, settings_.language, settings_.pageTitle, settings_.board.feed, settings_.search);
      bytes_.copyTo(page_, 0, bytes_.size());
      rows_.tableEnd(page_);
      writeModernBackLink(page_, settings_.backLinkText, settings_.backLinkTarget);
      writeModernEnd(page_, settings_.board);
      return;
    }
    const PageRun run{parts.pages.size(), split_.files(), settings_.outputFile};
    writeNumberedPage(page_, run, parts, 1);
    more_ = parts;
  }
  void writeMorePages(const OpenPage& open) override {
    if (!more_) return;
    const PageRun run{more_->pages.size(), split_.files(), settings_.outputFile};
    for (std::size_t number = 2; number <= run.pages; ++number) {
      std::unique_ptr<OutputWriter> page = open(numberedPageName(settings_.outputFile, number));
      writeNumberedPage(*page, run, *more_, number);
      page->close();
    }
  }

 private:
  // Page `number` of the run.
  void writeNumberedPage(OutputWriter& page, const PageRun& run, const PageParts& parts, std::size_t number) {
    const PageNeighbours neighbours = pageNeighbours(run, number);
    writeModernHead(page, settings_.language, settings_.pageTitle, settings_.board.feed, settings_.search,
                    numberedPagesStyle, neighbours);
    bytes_.copyTo(page, 0, parts.tableStart);
    const HeldPage& shown = parts.pages[number - 1];
    writePageNavigation(page, run, number, shown.files, PagesPlace::aboveTable);
    bytes_.copyTo(page, parts.tableStart, parts.rowsStart);
    if (shown.continued) {
      page.writeText(continuedHeadingStart);
      bytes_.copyTo(page, shown.continued->first, shown.continued->second);
      page.writeText(continuedHeadingEnd);
    }
    bytes_.copyTo(page, shown.start, shown.end);
    rows_.tableEnd(page);
    writePageNavigation(page, run, number, shown.files, PagesPlace::belowTable);
    writeModernBackLink(page, settings_.backLinkText, settings_.backLinkTarget);
    writeModernEnd(page, settings_.board);
  }

  OutputWriter& page_;
  const PageSettings& settings_;
  CalendarDate today_;
  SpillStore bytes_;  // the banner, the filter, the table's start and every row, as the held writer wrote them
  OutputWriter held_;
  PageSplit split_;
  ModernRows rows_;
  std::optional<PageParts> more_;  // the parts, once the first of several pages is written
};

}  // namespace

std::unique_ptr<ListingOutput> modernPage(OutputWriter& page, const PageSettings& settings,
                                          const CalendarDate& today) {
  if (settings.pageFiles > 0) return std::make_unique<NumberedModernPages>(page, settings, today);
  return std::make_unique<ModernPage>(page, settings, today);
}

void convertModernListing(const PageSettings& settings, const CalendarDate& today, ListingReader& listing,
                          OutputWriter& page) {
  ModernRows rows(settings, today, page);
  const ReadingWish wish = readingWishOf(settings);
  const ReadingRules rules{wish.dateOrder.value_or(DateOrder::mdy), wish.continuation, wish.charset};
  const std::unique_ptr<ListingLines> reader =
      layoutReader(settings.layout.value_or(ListingLayout::pcboard), rows, rules);
  readListingLines(listing, settings.headerLinesToSkip, *reader);
  rows.tableEnd();
}

}  // namespace dirlume
