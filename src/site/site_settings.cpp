/*
 * Turns one parsed TOML table into checked settings. readSettings takes the entries in file order,
 * looks each key up for its scope and hands key and value to a ValueCheck, which gives the value
 * back as text with its place. The first entry that fails raises an error, and nothing after it is
 * looked at. The error for an unknown key ends in a hint, found by trying the other scope first
 * and then the closest spelling.
 */
#include "site/site_settings.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "render/feed/atom_feed.h"
#include "text/choices.h"
#include "text/language_tag.h"
#include "render/area_disk.h"
#include "render/link_address_checks.h"
#include "render/link_case.h"
#include "listing/continuation_rule.h"
#include "listing/layouts.h"
#include "listing/listing_dates.h"
#include "text/charsets.h"
#include "text/page_characters.h"
#include "render/output_format.h"
#include "site/site_names.h"
#include "site/site_places.h"

namespace dirlume {
namespace {

// Points into the parsed table and copies nothing, so the table must outlive the entries.
struct Entry {
  const toml::key* key;
  const toml::node* value;
};

// The column decides between keys on one line, as in an inline table.
bool comesFirst(const Entry& a, const Entry& b) {
  const toml::source_position& first = a.key->source().begin;
  const toml::source_position& second = b.key->source().begin;
  return std::tie(first.line, first.column) < std::tie(second.line, second.column);
}

// The parser keeps a table's keys sorted by name; this puts them back in
// the order the file gives them.
std::vector<Entry> entriesInFileOrder(const toml::table& table) {
  std::vector<Entry> entries;
  for (auto&& [key, value] : table) entries.push_back({&key, &value});
  // Entries with equal positions stay in the parser's order, by name.
  std::ranges::stable_sort(entries, comesFirst);
  return entries;
}

std::string quotedKey(const toml::key& key) { return quotedText(key.str()); }

// Checks one value against the kind its key asks for. It keeps references to the key, the value
// and the file path, so it must not outlive them; readSettings uses it within a single expression.
// Each checking method returns the text to store or leaves through fail, so no method hands back a
// value it has refused.
class ValueCheck {
 public:
  ValueCheck(const toml::key& key, const toml::node& value, const std::filesystem::path& file)
      : key_(key), value_(value), file_(file), place_(placeOf(value.source())) {}

  Setting setting(const SiteKey& known) const {
    // The key's own rule comes first, so its more specific message wins over the one about
    // forbidden characters.
    Setting checked = ofKind(known);
    checkCharacters();
    return checked;
  }

 private:
  Setting ofKind(const SiteKey& known) const {
    switch (known.value) {
      case KeyValue::text: return {string(), place_};
      case KeyValue::path: return {path(), place_};
      case KeyValue::fileName: return {fileName(), place_};
      case KeyValue::areaName: return {areaName(), place_};
      // The limits are dereferenced without a test: a key of kind count must be one for which
      // countLimits has an answer.
      case KeyValue::count: return {count(*countLimits(known.name)), place_};
      case KeyValue::format: return {format(), place_};
      case KeyValue::language: return {language(), place_};
      case KeyValue::linkCase: return {linkCase(), place_};
      case KeyValue::layout: return {oneOrAuto(listingLayoutNames()), place_};
      case KeyValue::dateOrder: return {oneOrAuto(dateOrderNames()), place_};
      case KeyValue::continuation: return {oneOf(continuationMarkNames()), place_};
      case KeyValue::unlisted: return {oneOf(unlistedFilesNames()), place_};
      case KeyValue::charset: return {charset(), place_};
      case KeyValue::areaTables: return {areaTables(), place_};
      case KeyValue::optionalFile:
        // Only false means no file: it gives an empty text with `off` set. True is no string, so
        // it falls through to the message on the next line.
        if (const toml::value<bool>* flag = value_.as_boolean(); flag && !flag->get()) return {{}, place_, true};
        if (!value_.as_string()) fail("a plain file name or false");
        return {fileName(), place_};
      case KeyValue::url: return {url(), place_};
      case KeyValue::filePrefix: return {linkTarget(LinkTarget::filePrefix), place_};
      case KeyValue::backLink: return {linkTarget(LinkTarget::backLink), place_};
      case KeyValue::boardLink: return {linkTarget(LinkTarget::boardLink), place_};
      case KeyValue::flag: return {flag(), place_};
    }
    // The switch returns for every KeyValue, so this is reached only by a value outside the
    // enumeration.
    return {};
  }

  // Raises the error at the value, as in: "link_prefix" must be a string. Being noreturn, it lets
  // string() dereference its pointer after the test and lets oneOf end without a return.
  [[noreturn]] void fail(const std::string& mustBe) const {
    raiseSiteError(file_, place_, quotedKey(key_) + " must be " + mustBe);
  }

  std::string string() const {
    const std::string* text = value_.as_string() ? &value_.as_string()->get() : nullptr;
    if (!text) fail("a string");
    return *text;
  }

  // Every string of the file, whatever its key, once it has passed the
  // checks of its key: none may hold a character that a page may not.
  void checkCharacters() const {
    // Numbers, flags and arrays hold no text of their own to check, so they pass.
    const toml::value<std::string>* text = value_.as_string();
    if (!text) return;
    if (const std::optional<char32_t> forbidden = firstForbiddenCharacter(text->get())) {
      fail("a string without " + characterName(*forbidden) + ", which no page may hold");
    }
  }

  std::string linkTarget(LinkTarget kind) const {
    std::string text = string();
    if (!isAllowedLinkTarget(text, kind)) fail(allowedLinkTargets(kind) + ", not " + quotedText(text));
    return text;
  }

  // Only the spelling is checked, not whether anything exists at the path.
  std::string path() const {
    std::string text = string();
    if (text.empty()) fail("a path, not empty");
    if (hasControlByte(text)) fail("a path without control bytes, not " + quotedText(text));
    return text;
  }

  std::string fileName() const {
    std::string text = string();
    if (!isPlainFileName(text)) fail("a plain file name, not " + quotedText(text));
    return text;
  }

  std::string areaName() const {
    std::string text = string();
    if (!isAreaName(text)) {
      fail("1 to " + std::to_string(maxAreaNameLength) + R"( letters, digits, "_" or "-", not )" + quotedText(text));
    }
    return text;
  }

  std::string count(CountLimits limits) const {
    const toml::value<std::int64_t>* number = value_.as_integer();
    // A number in quotes gets a message of its own, since the digits may be right and only the
    // quotes wrong.
    if (!number && value_.as_string()) {
      fail(countRule(limits) + " without quotes, not " + quotedText(value_.as_string()->get()));
    }
    if (!number) fail(countRule(limits));
    if (number->get() < limits.least || number->get() > limits.most) {
      fail(countRule(limits) + ", not " + std::to_string(number->get()));
    }
    // Written anew from the parsed number, so 0x10 in the file is stored as "16".
    return std::to_string(number->get());
  }

  std::string format() const {
    std::string text = string();
    if (!pageFormatNamed(text)) fail("one of " + pageFormatChoices() + ", not " + quotedText(text));
    return text;
  }

  std::string flag() const {
    const toml::value<bool>* value = value_.as_boolean();
    if (!value) fail("true or false");
    return value->get() ? "true" : "false";
  }

  std::string url() const {
    std::string text = string();
    // These characters may not stand bare in an address: one with "a b" in its path is refused,
    // while "a%20b" gets past this test.
    if (!urlHost(text) || hasControlByte(text) || text.find_first_of(" \"<>\\^`{|}") != std::string::npos) {
      fail("an http or https address with a host, not " + quotedText(text));
    }
    return text;
  }

  std::string language() const {
    std::string text = string();
    if (!isLanguageTag(text)) fail("a language tag such as \"en\" or \"de-CH\", not " + quotedText(text));
    return text;
  }

  std::string linkCase() const {
    std::string text = string();
    if (!linkCaseNamed(text)) fail("one of " + linkCaseChoices() + ", not " + quotedText(text));
    return text;
  }

  // One of `names`, or "auto".
  std::string oneOrAuto(std::vector<std::string> names) const {
    names.emplace_back(automaticLayoutName);
    return oneOf(names);
  }

  // The match is exact, so a name in other capitals is refused.
  std::string oneOf(const std::vector<std::string>& names) const {
    std::string text = string();
    if (std::find(names.begin(), names.end(), text) != names.end()) return text;
    fail("one of " + quotedChoices(names) + ", not " + quotedText(text));
  }

  std::string charset() const {
    std::string text = string();
    if (!charsetNamed(text)) fail("one of " + charsetChoices() + ", not " + quotedText(text));
    return text;
  }

  // Checks only that the elements are tables, not the keys inside them; the setting's text stays
  // empty.
  std::string areaTables() const {
    const toml::array* tables = value_.as_array();
    // An empty array is let through: the site then has no areas, which is
    // said as such.
    if (!tables || (!tables->empty() && !tables->is_array_of_tables())) {
      fail("an array of tables, written [[" + std::string(siteKeyText(SiteKeyName::area)) + "]]");
    }
    return {};
  }

  const toml::key& key_;
  const toml::node& value_;
  const std::filesystem::path& file_;
  SourcePlace place_;
};

// How many letters must change, be added or be left out to make one text of
// the other.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the usual table is enough: before round i, row[j] is the distance from the first i
  // - 1 letters of `a` to the first j of `b`. Two swapped neighbours count as two changes, so
  // "idnex" is 2 away from "index".
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, because the next column needs the old value as its
      // diagonal.
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A key this close to one the table may hold is taken for a slip of the
// keyboard: one letter off in a short key, two in a longer one.
constexpr std::size_t shortKeyLength = 5;
// The length is that of the key as typed: four letters allow one change, five allow two.
std::size_t slipDistance(std::string_view key) { return key.size() < shortKeyLength ? 1 : 2; }

// What to do about `key`, which `scope` does not hold: where it belongs,
// the key meant, or where the keys are told.
std::string unknownKeyHint(std::string_view key, KeyScope scope) {
  const KeyScope other = scope == KeyScope::site ? KeyScope::area : KeyScope::site;
  // A key spelled rightly but in the wrong place is settled first, before any guess at a similar
  // name.
  if (findSiteKey(key, other)) {
    return scope == KeyScope::site ? "it belongs in an [[" + std::string(siteKeyText(SiteKeyName::area)) + "]] table"
                                   : std::string("it belongs at the top of the file, before the first [[") +
                                         std::string(siteKeyText(SiteKeyName::area)) + "]]";
  }
  const SiteKey* nearest = nullptr;
  // Starts one above the allowed distance, so the strict comparison below accepts only keys within
  // it. A seven-letter key starts at 3; a known key at distance 1 lowers that to 1, and then only
  // an exact match could replace it. Among equally close keys the first in the table wins.
  std::size_t nearestDistance = slipDistance(key) + 1;
  for (const SiteKey& known : siteKeyTable()) {
    // A key that may not stand in this scope is never suggested, as following the hint would only
    // lead to another error.
    if (!(scope == KeyScope::site ? known.inSite : known.inArea)) continue;
    const std::size_t distance = editDistance(key, known.key);
    if (distance < nearestDistance) {
      nearest = &known;
      nearestDistance = distance;
    }
  }
  if (nearest) return "did you mean " + quotedText(nearest->key) + "?";
  return "dirlume.toml(5) lists the keys";
}

}  // namespace

Settings readSettings(const toml::table& table, KeyScope scope, const std::filesystem::path& file) {
  Settings settings;
  for (const Entry& entry : entriesInFileOrder(table)) {
    const SiteKey* known = findSiteKey(entry.key->str(), scope);
    if (!known) {
      const char* where = scope == KeyScope::site ? "site" : "area";
      // The error stands at the key, since the name is what is wrong; errors from ValueCheck stand
      // at the value.
      raiseSiteError(file, placeOf(entry.key->source()),
                     std::string("unknown ") + where + " key " + quotedKey(*entry.key) + "; " +
                         unknownKeyHint(entry.key->str(), scope));
    }
    settings.emplace(known->name, ValueCheck(*entry.key, *entry.value, file).setting(*known));
  }
  return settings;
}

}  // namespace dirlume
