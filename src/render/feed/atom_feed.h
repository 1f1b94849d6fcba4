// The Atom feed (RFC 4287) of a board's new files, one entry per file,
// newest first, each with an id that stays the same from build to build.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/new_files.h"

namespace dirlume {

struct FeedSettings {
  std::string title;     // the board's title, UTF-8
  std::string baseUrl;   // where the output folder is served from
  std::string feedName;  // the address of the feed's file in the output folder (pageAddress)
  std::string pageName;  // the address of the new-files page, or empty when there is none
  CalendarDate built;
  // Whether each entry links its file's row on the area's page too (the
  // modern pages' rows have ids).
  bool rowLinks = false;
};

// The host of an absolute http or https address; nothing for any other.
std::optional<std::string> urlHost(std::string_view url);

// `link` made absolute against the folder address `baseUrl`: kept when it
// has a scheme (a ":" before any "/", "?" or "#"), joined to the scheme when
// it starts with "//", to the scheme and host when it starts with "/", and
// appended to the folder otherwise.
std::string absoluteLink(std::string_view baseUrl, std::string_view link);

// The text with the characters XML gives a meaning escaped; the text is
// UTF-8, and control characters but line ends and tabs are left out.
std::string xmlText(std::string_view text);

// The whole feed. `settings.baseUrl` must have a host (urlHost).
std::string atomFeed(const FeedSettings& settings, const std::vector<NewFile>& files);

}  // namespace dirlume
