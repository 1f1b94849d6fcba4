/*
 * Turns the parser's positions into places that fit an int and count from 1, and throws the site
 * file error that carries one.
 */
#include "site/site_places.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace dirlume {
namespace {

// Cut to the int range before the cast, so a huge index cannot turn negative; 0 becomes 1.
int countFromOne(toml::source_index index) {
  constexpr auto largest = static_cast<toml::source_index>(std::numeric_limits<int>::max());
  return std::max(1, static_cast<int>(std::min(index, largest)));
}

}  // namespace

SourcePlace placeOf(const toml::source_region& region) {
  return {countFromOne(region.begin.line), countFromOne(region.begin.column)};
}

void raiseSiteError(const std::filesystem::path& file, SourcePlace place, std::string message) {
  throw SiteFileError(file.string(), place, std::move(message));
}

}  // namespace dirlume
