// The site file of `dirlume build`: one TOML file that names a board's file
// areas, where their listings lie and how their pages look. Reading it gives
// plain structs with every default filled in, or one SiteFileError that says
// where in the file the mistake is.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/area_disk.h"
#include "render/link_case.h"
#include "listing/continuation_rule.h"
#include "listing/layouts.h"
#include "listing/listing_dates.h"
#include "render/new_files.h"
#include "render/output_format.h"
#include "render/page_numbers.h"
#include "render/page_defaults.h"
#include "text/charsets.h"

namespace dirlume {


// A line and column in the site file, both counted from 1.
struct SourcePlace {
  int line = 1;
  int column = 1;
};

struct SiteArea {
  std::string name;                // 1 to 32 of A-Z, a-z, 0-9, "_" and "-"
  std::string title;
  std::filesystem::path listing;   // resolved against the site file's folder
  std::string linkPrefix;          // every "{name}" replaced by the area name
  std::string page;                // a plain file name in the output folder; NAME.html unless given
  std::string description;         // shown on the index; may be empty
  std::string headerLines;         // a whole number 0 to 32767 as text; "0" unless given
  std::string border;              // a whole number 0 to 32767 as text; empty unless given
  std::string background;          // may be empty
  std::string backText;            // the site title unless given
  std::string backLink;            // the address of the site's index page (pageAddress) unless given
  LinkCase linkCase = defaultLinkCase;  // of the names in the modern page's links
  // How the listing is read; nothing: found from the listing's start.
  std::optional<ListingLayout> layout;
  std::optional<DateOrder> dateOrder = DateOrder::mdy;
  ContinuationRule continuation = {};   // of a FILES.BBS
  Charset charset = defaultCharset;     // what the listing's bytes are read as
  // The folder of the area's downloads, resolved against the site file's
  // folder, every "{name}" replaced by the area name; nothing when not given.
  std::optional<std::filesystem::path> files = {};
  UnlistedFiles unlisted = UnlistedFiles::report;  // of an area with a files folder
  // The most files on one of its modern pages, more written as numbered
  // pages (render/page_numbers.h); 0 for one page. The classic board has one.
  std::size_t pageFiles = defaultPageFiles;
  SourcePlace place;               // where the area's table starts
};

struct Site {
  std::filesystem::path file;      // the site file as given
  std::string title;
  std::filesystem::path output;    // resolved against the site file's folder
  OutputFormat format = defaultPageFormat;  // a page format
  std::string language{defaultLanguage};  // the lang of the modern pages
  std::string index = "index.html";  // a plain file name in the output folder
  std::string border;      // the site's default border width, also the index page's; empty unless given
  std::string background;  // the site's default background image, also the index page's
  std::optional<std::string> newPage = "new.html";  // the new-files page; nothing for none
  int newDays = defaultNewDays;                     // how many days before the build a file is new
  std::optional<std::string> feed = "new.xml";      // the Atom feed of the new files; nothing for none
  std::string baseUrl;  // where the output folder is served from; the feed needs it
  bool json = true;     // the JSON lists of the areas and site.json
  std::string footerText;  // the board's name in the modern pages' footer; may be empty
  std::string footerLink;  // the board's address, which that name links to; may be empty
  bool search = true;   // the board's search (of a modern board only): its page, its index and opensearch.xml
  std::vector<SiteArea> areas;     // in file order; never empty
};

// A mistake in the site file, or a site file that cannot be read. what()
// gives "FILE:LINE:COLUMN: message".
struct SiteFileError : std::exception {
  SiteFileError(std::string file, SourcePlace place, std::string message);
  const char* what() const noexcept override;

  std::string file;
  int line;
  int column;
  std::string message;
  // The errno of a site file that could not be read at all; 0 otherwise.
  int readFailure = 0;

 private:
  std::string whole_;
};

// Whether the build makes the board's search: asked for, and of a modern board.
bool boardHasSearch(const Site& site);

// The site that `text` describes. `file` names the text in error messages,
// and relative paths in it are resolved against file.parent_path().
Site parseSite(std::string_view text, const std::filesystem::path& file);

// The site that `file` describes. A file that cannot be read is an error at
// 1:1 with the system's reason, "cannot read: No such file or directory",
// and its errno as the error's readFailure.
Site readSiteFile(const std::filesystem::path& file);

}  // namespace dirlume
