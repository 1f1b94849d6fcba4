// How a modern page of a board links the board's search: the search page
// beside the area's filter, and in the head the OpenSearch description
// that lets browsers offer the search. A page outside a board has neither.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// The board's search page and its OpenSearch description in the output folder.
inline constexpr std::string_view searchPageName = "search.html";
inline constexpr std::string_view openSearchName = "opensearch.xml";

struct BoardSearch {
  std::string page;         // the search page, relative to the page; empty for none
  std::string description;  // the OpenSearch description, relative to the page; empty for none
  std::string title;        // the board's title, as browsers name its search
};

}  // namespace dirlume
