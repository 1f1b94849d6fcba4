#include "site/site_file.h"

#include <map>
#include <utility>

#include "render/json/list_names.h"
#include "site/site_names.h"
#include "site/site_places.h"
#include "site/site_settings.h"

namespace dirlume {
namespace {

constexpr std::string_view pageEnding = ".html";
// Of a file of the site whose name would pass for one of the board's lists.
const std::string endsAsTheListsDo = " ends in " + std::string(listEnding) + ", as the site's lists do";
constexpr std::string_view namePlaceholder = "{name}";

toml::table parseToml(std::string_view text, const std::filesystem::path& file) {
  try {
    return toml::parse(text);
  } catch (const toml::parse_error& error) {
    raiseSiteError(file, placeOf(error.source()), std::string(error.description()));
  }
}

const Setting* find(const Settings& settings, std::string_view key) {
  auto found = settings.find(key);
  return found == settings.end() ? nullptr : &found->second;
}

// The area's own value, else the site's default for it.
const Setting* areaValue(const Settings& area, const Settings& site, std::string_view key) {
  const Setting* own = find(area, key);
  return own ? own : find(site, key);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Reads the [[area]] tables one by one, checking each against the ones before.
class AreaReader {
 public:
  AreaReader(Site& site, const Settings& siteSettings)
      : site_(site), siteSettings_(siteSettings), folder_(site.file.parent_path()) {}

  void read(const toml::table& table) {
    const SourcePlace tablePlace = placeOf(table.source());
    const Settings own = readSettings(table, KeyScope::area, site_.file);
    const Setting* name = find(own, "name");
    if (!name) fail(tablePlace, R"(area has no "name")");

    SiteArea area;
    area.name = name->text;
    area.place = tablePlace;
    area.title = required(own, "title", area).text;
    area.listing = folder_ / required(own, "listing", area).text;
    const Setting* linkPrefix = areaValue(own, siteSettings_, "link_prefix");
    if (!linkPrefix) {
      fail(tablePlace, "area " + quotedText(area.name) + R"( has no "link_prefix" and the site file gives no default)");
    }
    area.linkPrefix = replaceAll(linkPrefix->text, namePlaceholder, area.name);
    const Setting* page = find(own, "page");
    area.page = page ? page->text : area.name + std::string(pageEnding);
    area.description = text(own, "description", "");
    area.headerLines = text(areaValue(own, siteSettings_, "header_lines"), "0");
    area.border = text(areaValue(own, siteSettings_, "border"), "");
    area.background = text(areaValue(own, siteSettings_, "background"), "");
    area.backText = text(areaValue(own, siteSettings_, "back_text"), site_.title);
    area.backLink = text(areaValue(own, siteSettings_, "back_link"), site_.index);
    if (const Setting* linkCase = areaValue(own, siteSettings_, "link_case")) {
      area.linkCase = *linkCaseNamed(linkCase->text);
    }

    if (areaListName(area.name) == siteListName) {
      fail(name->place, "area name " + quotedText(area.name) + " would give its list the name of the site's list");
    }
    claimName(area, name->place);
    claimPage(area, page ? page->place : name->place);
    site_.areas.push_back(std::move(area));
  }

 private:
  [[noreturn]] void fail(SourcePlace place, std::string message) const {
    raiseSiteError(site_.file, place, std::move(message));
  }

  const Setting& required(const Settings& own, std::string_view key, const SiteArea& area) const {
    const Setting* setting = find(own, key);
    if (!setting) fail(area.place, "area " + quotedText(area.name) + " has no " + quotedText(key));
    return *setting;
  }

  static std::string text(const Setting* setting, const std::string& fallback) {
    return setting ? setting->text : fallback;
  }
  static std::string text(const Settings& own, std::string_view key, const std::string& fallback) {
    return text(find(own, key), fallback);
  }

  void claimName(const SiteArea& area, SourcePlace place) {
    auto [earlier, isNew] = areaLines_.emplace(area.name, area.place.line);
    if (!isNew) {
      fail(place, "area name " + quotedText(area.name) + " is already used by the area on line " +
                      std::to_string(earlier->second));
    }
  }

  void claimPage(const SiteArea& area, SourcePlace place) {
    const std::string ofArea = "page " + quotedText(area.page) + " of area " + quotedText(area.name);
    if (area.page == site_.index) fail(place, ofArea + " is the site's index page");
    if (area.page == site_.newPage) fail(place, ofArea + " is the site's new-files page");
    if (area.page == site_.feed) fail(place, ofArea + " is the site's feed");
    if (area.page.ends_with(listEnding)) fail(place, ofArea + endsAsTheListsDo);
    auto [earlier, isNew] = pageOwners_.emplace(area.page, area.name);
    if (!isNew) fail(place, ofArea + " is already the page of area " + quotedText(earlier->second));
  }

  Site& site_;
  const Settings& siteSettings_;
  std::filesystem::path folder_;
  std::map<std::string, int> areaLines_;          // area name: the line its table starts on
  std::map<std::string, std::string> pageOwners_;  // page: the area it belongs to
};

// The new-files page and the feed are files of the site's own: each must
// be a name no other file of the site has.
void checkOwnFiles(const Site& site, const Settings& settings) {
  if (site.index.ends_with(listEnding)) {
    const Setting* given = find(settings, "index");
    raiseSiteError(site.file, given ? given->place : SourcePlace{}, quotedText("index") + endsAsTheListsDo);
  }
  const std::optional<std::string>* ownFiles[] = {&site.newPage, &site.feed};
  const char* keys[] = {"new_page", "feed"};
  for (std::size_t at = 0; at < 2; ++at) {
    const std::optional<std::string>& name = *ownFiles[at];
    if (!name) continue;
    const Setting* given = find(settings, keys[at]);
    const SourcePlace place = given ? given->place : SourcePlace{};
    if (name->ends_with(listEnding)) raiseSiteError(site.file, place, quotedText(keys[at]) + endsAsTheListsDo);
    if (*name == site.index) raiseSiteError(site.file, place, quotedText(keys[at]) + " is the site's index page");
    if (at == 1 && site.newPage && *name == *site.newPage) {
      raiseSiteError(site.file, place, R"("feed" is the new-files page)");
    }
  }
}

}  // namespace

Site parseSite(std::string_view text, const std::filesystem::path& file) {
  const toml::table root = parseToml(text, file);
  const Settings settings = readSettings(root, KeyScope::site, file);
  const auto required = [&](std::string_view key) -> const std::string& {
    const Setting* setting = find(settings, key);
    if (!setting) raiseSiteError(file, {}, "site file has no " + quotedText(key));
    return setting->text;
  };

  Site site;
  site.file = file;
  site.title = required("title");
  site.output = file.parent_path() / required("output");
  if (const Setting* format = find(settings, "format")) site.format = *pageFormatNamed(format->text);
  if (const Setting* language = find(settings, "lang")) site.language = language->text;
  if (const Setting* index = find(settings, "index")) site.index = index->text;
  if (const Setting* border = find(settings, "border")) site.border = border->text;
  if (const Setting* background = find(settings, "background")) site.background = background->text;
  if (const Setting* page = find(settings, "new_page")) site.newPage = page->off ? std::nullopt : std::optional(page->text);
  if (const Setting* days = find(settings, "new_days")) site.newDays = std::stoi(days->text);
  if (const Setting* feed = find(settings, "feed")) site.feed = feed->off ? std::nullopt : std::optional(feed->text);
  if (const Setting* base = find(settings, "base_url")) site.baseUrl = base->text;
  if (const Setting* json = find(settings, "json")) site.json = json->text == "true";
  checkOwnFiles(site, settings);

  const toml::array* tables = root["area"].as_array();
  if (!tables || tables->empty()) {
    const Setting* area = find(settings, "area");
    raiseSiteError(file, area ? area->place : SourcePlace{}, "site file has no [[area]] tables");
  }
  AreaReader reader(site, settings);
  for (const toml::node& table : *tables) reader.read(*table.as_table());
  return site;
}

}  // namespace dirlume
