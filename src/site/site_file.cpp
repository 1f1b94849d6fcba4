/*
 * Turns the text of a site file into a Site, or raises an error at the place of the mistake.
 * parseSite() parses the TOML, lays the site's own keys over the defaults in Site and checks the
 * site's file names. One AreaReader then takes the [[area]] tables in file order, filling an area
 * from its own settings, the site's, or a fixed fallback. It remembers the names and pages taken
 * so far, so a clash is reported at the later area. The site's own keys must be settled first,
 * because the areas use them as defaults and are compared with them.
 */
#include "site/site_file.h"

#include <map>
#include <utility>
#include <vector>

#include "render/board_search.h"
#include "render/json/list_names.h"
#include "render/link_address.h"
#include "site/site_keys.h"
#include "site/site_names.h"
#include "site/site_places.h"
#include "site/site_settings.h"

namespace dirlume {
namespace {

constexpr std::string_view pageEnding = ".html";
// Of a file of the site whose name would pass for one of the board's lists.
const std::string endsAsTheListsDo = " ends in " + std::string(listEnding) + ", as the site's lists do";
constexpr std::string_view namePlaceholder = "{name}";

// A syntax error of the TOML library is told as a site error with its line and column, like the
// other mistakes in the file.
toml::table parseToml(std::string_view text, const std::filesystem::path& file) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    raiseSiteError(file, placeOf(error.source()), std::string(error.description()));
  }
}

using Key = SiteKeyName;

// The key as a message names it: "link_prefix" in double quotes.
std::string quoted(Key key) { return quotedText(siteKeyText(key)); }

// The pointer leads into `settings` and holds only as long as that map does; null means the key
// was not given.
const Setting* find(const Settings& settings, Key key) {
  auto found = settings.find(key);
  return found == settings.end() ? nullptr : &found->second;
}

// The area's own value, else the site's default for it.
const Setting* areaValue(const Settings& area, const Settings& site, Key key) {
  // Being given is what counts, not the text: an area's own empty value still wins over the site's
  // default.
  const Setting* own = find(area, key);
  return own ? own : find(site, key);
}

// The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
// again. With "a/{name}/{name}" and "utils", the first match at 2 is replaced and the search
// resumes at 7. `from` must not be empty, or the loop would not end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The search page and its description, which no other file of a board with
// a search may be.
bool isSearchFile(std::string_view name) { return name == searchPageName || name == openSearchName; }

// Reads the [[area]] tables one by one, checking each against the ones before.
class AreaReader {
 public:
  // Keeps references to both arguments, which must outlive the reader. The site's title, index,
  // format and own files must be filled in by now.
  AreaReader(Site& site, const Settings& siteSettings)
      : site_(site), siteSettings_(siteSettings), folder_(site.file.parent_path()) {}

  // Fills one area and adds it to the site. The name comes first because later messages quote it,
  // and the area is moved into the list last, after the claims have read it.
  void read(const toml::table& table) {
    const SourcePlace tablePlace = placeOf(table.source());
    const Settings own = readSettings(table, KeyScope::area, site_.file);
    const Setting* name = find(own, Key::name);
    if (!name) fail(tablePlace, "area has no " + quoted(Key::name) + "; give it one, such as name = \"utils\"");

    SiteArea area;
    area.name = name->text;
    // Set before the first required() call, which reports a missing key at this place.
    area.place = tablePlace;
    area.title = required(own, Key::title, area).text;
    // An absolute path in the file replaces the folder, as operator/ of std::filesystem does; a
    // relative one is joined to it.
    area.listing = folder_ / required(own, Key::listing, area).text;
    const Setting* linkPrefix = areaValue(own, siteSettings_, Key::linkPrefix);
    if (!linkPrefix) {
      fail(tablePlace, "area " + quotedText(area.name) + " has no " + quoted(Key::linkPrefix) +
                           " and the site file gives no default; give one in the area or at the top of the file");
    }
    area.linkPrefix = replaceAll(linkPrefix->text, namePlaceholder, area.name);
    const Setting* page = find(own, Key::page);
    area.page = page ? page->text : area.name + std::string(pageEnding);
    area.description = text(own, Key::description, "");
    area.headerLines = text(areaValue(own, siteSettings_, Key::headerLines), "0");
    area.border = text(areaValue(own, siteSettings_, Key::border), "");
    area.background = text(areaValue(own, siteSettings_, Key::background), "");
    area.backText = text(areaValue(own, siteSettings_, Key::backText), site_.title);
    area.backLink = text(areaValue(own, siteSettings_, Key::backLink), pageAddress(site_.index));
    if (const Setting* linkCase = areaValue(own, siteSettings_, Key::linkCase)) {
      // Dereferenced unchecked, here and for the mark, charset and unlisted below: the text must
      // be a known name by this point.
      area.linkCase = *linkCaseNamed(linkCase->text);
    }
    if (const Setting* layout = areaValue(own, siteSettings_, Key::layout)) {
      // Stored as the optional it is: a name that stands for no fixed layout leaves this empty,
      // and the layout is then found from the listing's start.
      area.layout = listingLayoutNamed(layout->text);
    }
    if (const Setting* order = areaValue(own, siteSettings_, Key::dateOrder)) {
      // Without the key the order stays mdy; it becomes empty only through a name that gives no
      // order.
      area.dateOrder = dateOrderNamed(order->text);
    }
    if (const Setting* mark = areaValue(own, siteSettings_, Key::continuation)) {
      area.continuation.mark = *continuationMarkNamed(mark->text);
    }
    if (const Setting* column = areaValue(own, siteSettings_, Key::continuationColumn)) {
      area.continuation.column = std::stoul(column->text);
    }
    if (const Setting* charset = areaValue(own, siteSettings_, Key::charset)) {
      area.charset = *charsetNamed(charset->text);
    }
    if (const Setting* files = areaValue(own, siteSettings_, Key::files)) {
      area.files = folder_ / replaceAll(files->text, namePlaceholder, area.name);
    }
    if (const Setting* unlisted = areaValue(own, siteSettings_, Key::unlisted)) {
      area.unlisted = *unlistedFilesNamed(unlisted->text);
    }
    const Setting* pageFiles = areaValue(own, siteSettings_, Key::pageFiles);
    if (pageFiles) area.pageFiles = std::stoul(pageFiles->text);
    // Comes after the setting is read, so that it overrides it: an area of a board that is not
    // modern then reserves no numbered page names below.
    if (site_.format != OutputFormat::modern) area.pageFiles = 0;

    // Checked even when the JSON lists are turned off.
    if (areaListName(area.name) == siteListName) {
      fail(name->place, "area name " + quotedText(area.name) + " would give its list the name of the site's list");
    }
    // The page must be claimed before the numbered pages, which are compared with the pages
    // claimed so far. Where no page is given, its name comes from the area's name, so the mistake
    // is placed there.
    claimName(area, name->place);
    claimPage(area, page ? page->place : name->place);
    claimNumberedPages(area, page ? page->place : name->place, pageFiles ? pageFiles->place : name->place);
    site_.areas.push_back(std::move(area));
  }

 private:
  // As it does not return, callers may use a pointer right after the null check that calls it.
  [[noreturn]] void fail(SourcePlace place, std::string message) const {
    raiseSiteError(site_.file, place, std::move(message));
  }

  // `area` needs its name and place set already, as the message uses both. The result refers into
  // `own`.
  const Setting& required(const Settings& own, Key key, const SiteArea& area) const {
    const Setting* setting = find(own, key);
    if (!setting) fail(area.place, "area " + quotedText(area.name) + " has no " + quoted(key) + "; add it to the area's table");
    return *setting;
  }

  static std::string text(const Setting* setting, const std::string& fallback) {
    return setting ? setting->text : fallback;
  }
  static std::string text(const Settings& own, Key key, const std::string& fallback) {
    return text(find(own, key), fallback);
  }

  void claimName(const SiteArea& area, SourcePlace place) {
    // emplace() leaves an existing entry alone, so on a clash `earlier` is the first area of that
    // name and its line goes into the message.
    auto [earlier, isNew] = areaLines_.emplace(area.name, area.place.line);
    if (!isNew) {
      fail(place, "area name " + quotedText(area.name) + " is already used by the area on line " +
                      std::to_string(earlier->second));
    }
  }

  void claimPage(const SiteArea& area, SourcePlace place) {
    const std::string ofArea = "page " + quotedText(area.page) + " of area " + quotedText(area.name);
    if (area.page == site_.index) fail(place, ofArea + " is the site's index page");
    // An unset optional equals no string, so a board without this page, or without a feed below,
    // reserves no name for it.
    if (area.page == site_.newPage) fail(place, ofArea + " is the site's new-files page");
    if (area.page == site_.feed) fail(place, ofArea + " is the site's feed");
    // The search's names are reserved only on a board that has a search; a classic board may use
    // them for an area.
    if (boardHasSearch(site_) && isSearchFile(area.page)) fail(place, ofArea + " is a file of the board's search");
    if (area.page.ends_with(listEnding)) fail(place, ofArea + endsAsTheListsDo);
    auto [earlier, isNew] = pageOwners_.emplace(area.page, area.name);
    if (!isNew) fail(place, ofArea + " is already the page of area " + quotedText(earlier->second));
  }

  // The numbered pages of an area (page_files) take the names of its page
  // with "-2", "-3", ... before the last dot: no other file of the site may
  // have one of them, whatever the number of the area's files.
  void claimNumberedPages(const SiteArea& area, SourcePlace pagePlace, SourcePlace pageFilesPlace) {
    // Looks back: this page against the numbers of earlier areas. If an earlier area has numbered
    // pages of utils.html, a page utils-2.html is refused as its page 2. This comes before the
    // return below because an area with a single page can take such a name too.
    for (const auto& [page, owner] : pagedOwners_) {
      if (const std::optional<std::size_t> number = numberOfPage(area.page, page)) {
        fail(pagePlace, "page " + quotedText(area.page) + " of area " + quotedText(area.name) +
                            " is the name of page " + std::to_string(*number) + " of area " + quotedText(owner) +
                            "; give it another name, or set " + quoted(Key::pageFiles) + " = 0 in that area");
      }
    }
    if (area.pageFiles == 0) return;
    const std::string numbered = "the numbered pages of area " + quotedText(area.name) + " (" +
                                 quoted(Key::pageFiles) + ") would be named as ";
    const std::string hint = "; give one of them another name, or set " + quoted(Key::pageFiles) + " = 0 here";
    // Looks the other way: the numbers of this area against the pages claimed so far. Both
    // directions are needed, since either area may come first in the file.
    for (const auto& [page, owner] : pageOwners_) {
      if (numberOfPage(page, area.page)) {
        fail(pageFilesPlace, numbered + "page " + quotedText(page) + " of area " + quotedText(owner) + hint);
      }
    }
    std::vector<std::string> own = {site_.index};
    if (site_.newPage) own.push_back(*site_.newPage);
    if (site_.feed) own.push_back(*site_.feed);
    if (boardHasSearch(site_)) {
      own.emplace_back(searchPageName);
      own.emplace_back(openSearchName);
    }
    for (const std::string& file : own) {
      if (numberOfPage(file, area.page)) fail(pageFilesPlace, numbered + "the site's file " + quotedText(file) + hint);
    }
    // Entered only for areas with numbered pages, so that later areas are compared with them.
    pagedOwners_.emplace(area.page, area.name);
  }

  Site& site_;
  const Settings& siteSettings_;
  std::filesystem::path folder_;
  std::map<std::string, int> areaLines_;          // area name: the line its table starts on
  std::map<std::string, std::string> pageOwners_;  // page: the area it belongs to
  std::map<std::string, std::string> pagedOwners_;  // the page of an area of numbered pages: the area
};

// The new-files page and the feed are files of the site's own: each must
// be a name no other file of the site has, the search's files included.
void checkOwnFiles(const Site& site, const Settings& settings) {
  const std::optional<std::string> index = site.index;
  const std::optional<std::string>* named[] = {&index, &site.newPage, &site.feed};
  const Key namedKeys[] = {Key::index, Key::newPage, Key::feed};
  // The condition holds for the whole loop: without a search it does not run at all.
  for (std::size_t at = 0; at < std::size(named) && boardHasSearch(site); ++at) {
    if (!*named[at] || !isSearchFile(**named[at])) continue;
    const Setting* given = find(settings, namedKeys[at]);
    // A default name such as "new.html" has no setting and so no place in the file; the error then
    // points to 1:1.
    raiseSiteError(site.file, given ? given->place : SourcePlace{},
                   quoted(namedKeys[at]) + " is a file of the board's search");
  }
  if (site.index.ends_with(listEnding)) {
    const Setting* given = find(settings, Key::index);
    raiseSiteError(site.file, given ? given->place : SourcePlace{}, quoted(Key::index) + endsAsTheListsDo);
  }
  const std::optional<std::string>* ownFiles[] = {&site.newPage, &site.feed};
  const Key keys[] = {Key::newPage, Key::feed};
  for (std::size_t at = 0; at < 2; ++at) {
    const std::optional<std::string>& name = *ownFiles[at];
    if (!name) continue;
    const Setting* given = find(settings, keys[at]);
    const SourcePlace place = given ? given->place : SourcePlace{};
    if (name->ends_with(listEnding)) raiseSiteError(site.file, place, quoted(keys[at]) + endsAsTheListsDo);
    if (*name == site.index) raiseSiteError(site.file, place, quoted(keys[at]) + " is the site's index page");
    // Compared only in the feed's turn, so the clash is told once, at the feed's key.
    if (at == 1 && site.newPage && *name == *site.newPage) {
      raiseSiteError(site.file, place, quoted(Key::feed) + " is the new-files page");
    }
  }
}

}  // namespace

bool boardHasSearch(const Site& site) { return site.search && site.format == OutputFormat::modern; }

Site parseSite(std::string_view text, const std::filesystem::path& file) {
  const toml::table root = parseToml(text, file);
  const Settings settings = readSettings(root, KeyScope::site, file);
  // Returns a reference into `settings`, which lives until parseSite() ends. A missing key has no
  // place of its own, so it is reported at 1:1.
  const auto required = [&](Key key) -> const std::string& {
    const Setting* setting = find(settings, key);
    if (!setting) raiseSiteError(file, {}, "site file has no " + quoted(key) + "; add it at the top of the file");
    return setting->text;
  };

  Site site;
  site.file = file;
  site.title = required(Key::title);
  site.output = file.parent_path() / required(Key::output);
  if (const Setting* format = find(settings, Key::format)) site.format = *pageFormatNamed(format->text);
  if (const Setting* language = find(settings, Key::language)) site.language = language->text;
  if (const Setting* index = find(settings, Key::index)) site.index = index->text;
  if (const Setting* border = find(settings, Key::border)) site.border = border->text;
  if (const Setting* background = find(settings, Key::background)) site.background = background->text;
  // Three cases: no key keeps the default "new.html", a key that is off clears the name, and
  // another value replaces it. The feed works the same way.
  if (const Setting* page = find(settings, Key::newPage)) site.newPage = page->off ? std::nullopt : std::optional(page->text);
  if (const Setting* days = find(settings, Key::newDays)) site.newDays = std::stoi(days->text);
  if (const Setting* feed = find(settings, Key::feed)) site.feed = feed->off ? std::nullopt : std::optional(feed->text);
  if (const Setting* base = find(settings, Key::baseUrl)) site.baseUrl = base->text;
  if (const Setting* json = find(settings, Key::json)) site.json = json->text == "true";
  if (const Setting* text = find(settings, Key::footerText)) site.footerText = text->text;
  if (const Setting* link = find(settings, Key::footerLink)) site.footerLink = link->text;
  if (const Setting* search = find(settings, Key::search)) site.search = search->text == "true";
  // Needs the index, new page, feed, format and search set above, since the last two decide
  // whether the search's names are taken.
  checkOwnFiles(site, settings);

  // Null both when the key is absent and when it is not an array; an empty array is refused as
  // well, which keeps Site::areas from being empty.
  const toml::array* tables = root[siteKeyText(Key::area)].as_array();
  if (!tables || tables->empty()) {
    const Setting* area = find(settings, Key::area);
    raiseSiteError(file, area ? area->place : SourcePlace{},
                   "site file has no [[" + std::string(siteKeyText(Key::area)) + "]] tables; add one for each file area");
  }
  AreaReader reader(site, settings);
  // Each element must be a table by now, because as_table() gives null for anything else.
  for (const toml::node& table : *tables) reader.read(*table.as_table());
  return site;
}

}  // namespace dirlume
