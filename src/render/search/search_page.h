// The board's search page, search.html, with a style and a script of its
// own (search.css and search.js of this folder, embedded by the build),
// and the OpenSearch description that lets browsers offer its search.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "render/board_pages.h"
#include "system/output_writer.h"

namespace dirlume {

// The most the page's script may weigh: the page must load about as fast
// as an empty one.
inline constexpr std::size_t largestSearchScript = 12 * 1024;

// The whole search page of the board `board`, whose index page is `index`.
void writeSearchPage(OutputWriter& page, const IndexSettings& board, std::string_view index);

// The OpenSearch description: the board's title as its name, and
// `baseUrl` + search.html?q={searchTerms} as the address of a search.
std::string openSearchDescription(std::string_view title, std::string_view baseUrl);

}  // namespace dirlume
