// The first site file of a board, drafted from a folder of listings for
// `dirlume init`: which files are listings, the area names made from their
// names, the titles PCBoard's DIR.LST gives them, how each listing reads,
// and the commented TOML text that `dirlume build` reads as it is.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "listing/layouts.h"
#include "listing/listing_dates.h"
#include "system/byte_stream.h"

namespace dirlume {

// The listing of directory descriptions PCBoard keeps beside its lists, and
// never a listing itself.
inline constexpr std::string_view directoryListName = "DIR.LST";
// Whether the file name is DIR.LST, in any case.
bool isDirectoryListName(std::string_view fileName);

// Whether a file of this name is taken for a listing: it ends in .lst, .bbs,
// .txt, .dir or .json (in any case), is not hidden and is not DIR.LST.
bool isListingName(std::string_view fileName);

// The area name of each file name, in the same order: its name less the
// ending, lower-cased, every run of bytes that may not stand in a name made
// one "-", no "-" at either end, at most maxAreaNameLength long, "area" when
// nothing is left, and "-2", "-3" ...
// added where it would be another's or would name one of the board's own
// files (site.json, index.html, new.html).
std::vector<std::string> areaNamesFor(const std::vector<std::string>& fileNames);

// The text as a title: in UTF-8 (read as code page 437 unless it is UTF-8
// already), its control bytes made blanks, blanks trimmed.
std::string titleText(std::string_view text);

// The descriptions of DIR.LST by upper-cased name: each line a name (a path
// whose last part counts) and, after blanks, its description. Lines without
// a description are passed over; a description that is not UTF-8 is taken
// for code page 437, and its control bytes become blanks.
using DirectoryTitles = std::map<std::string, std::string>;
DirectoryTitles directoryTitles(std::unique_ptr<ByteSource> list);

// The title DIR.LST gives the listing `fileName`, by its whole name or by
// the name without its ending; empty when none.
std::string directoryTitle(const DirectoryTitles& titles, std::string_view fileName);

// The most header lines a draft gives an area.
inline constexpr int maxGuessedHeaderLines = 100;

// How a listing reads, from its start: the layout and date order found as
// a build with "auto" would find them, and the lines above the first line
// that layout reads as a file (0 when it reads none, at most
// maxGuessedHeaderLines).
struct ListingGuess {
  ListingLayout layout = ListingLayout::pcboard;
  DateOrder dateOrder = DateOrder::mdy;
  int headerLines = 0;
  bool fileFound = false;
};
ListingGuess guessReading(std::unique_ptr<ByteSource> listing);

struct DraftArea {
  std::string name;
  std::string title;
  std::string listing;  // the file name in the site file's folder
  ListingGuess reading;
};

struct SiteDraft {
  std::string title;
  std::vector<DraftArea> areas;
};

// The output folder and link prefix a draft names.
inline constexpr std::string_view draftOutput = "site";
inline constexpr std::string_view draftLinkPrefix = "files/{name}/";

// The site file, with a comment on each key.
std::string siteFileText(const SiteDraft& draft);

// Whether `a` sorts before `b`: by their letters in any case, then by their
// bytes.
bool listedBefore(std::string_view a, std::string_view b);

}  // namespace dirlume
