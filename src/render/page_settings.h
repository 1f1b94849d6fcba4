// PageSettings: everything the outputs of one listing are made from, as a
// plain record. The entry form fills it in from the typed answers, the
// command line from its options, a build from the site file; writing only
// reads it.
#pragma once

#include <optional>
#include <string>

#include "render/area_disk.h"
#include "render/board_links.h"
#include "render/board_search.h"
#include "render/link_case.h"
#include "listing/continuation_rule.h"
#include "listing/layouts.h"
#include "listing/listing_dates.h"
#include "render/output_format.h"
#include "render/page_defaults.h"
#include "text/charsets.h"

namespace dirlume {

struct PageSettings {
  std::string sourceFile;       // the listing to convert
  std::string pageTitle;        // the title element; the caption adds the date stamp to it
  std::string backgroundImage;  // may be empty
  std::string borderWidth;      // written into the page as given (defaultBorderWidth when left empty)
  std::string outputFile;       // the page file
  std::string fileLinkPrefix;   // put before every lower-cased file name in the links
  std::string backLinkText;
  std::string backLinkTarget;
  float headerLinesToSkip = 0;  // the bound of the header-line skip, in single precision
  OutputFormat format = defaultPageFormat;
  // How the listing is read; nothing: found from the listing's start.
  std::optional<ListingLayout> layout = ListingLayout::pcboard;
  std::optional<DateOrder> dateOrder = DateOrder::mdy;
  ContinuationRule continuation = {};  // of a FILES.BBS
  // The modern page's own; the classic page is the same whatever they say.
  std::string language{defaultLanguage};  // the html element's lang
  LinkCase linkCase = defaultLinkCase;    // of the names in the file links
  Charset charset = defaultCharset;       // what the listing's bytes are read as
  // What the JSON list calls the listing: its area's name and page in a
  // board; `convert` names it after the listing's file, with no page.
  std::string listName = {};
  std::string listPage = {};
  // The modern page's links to the board's feed and the board's footer line.
  BoardLinks board = {};
  // The area's files folder, when it has one: what its links are held
  // against (the modern page and the lists; the classic page is as ever).
  std::optional<AreaDisk> disk = {};
  BoardSearch search = {};  // of the board the page is part of
  // The most files on one modern page: a listing of more is written as
  // numbered pages (page_numbers.h); 0 for one page whatever its size.
  std::size_t pageFiles = 0;
};

// How the settings ask for the listing to be read.
inline ReadingWish readingWishOf(const PageSettings& settings) {
  return {settings.layout, settings.dateOrder, settings.continuation, settings.charset};
}

}  // namespace dirlume
