// BoardLinks: what the modern pages of a board link to besides their rows:
// the board's feed of new files and the board's own line in the footer, its
// name and address. A page made by `convert` has neither.
#pragma once

#include <string>

namespace dirlume {

struct BoardLinks {
  std::string feed;        // the Atom feed, relative to the page; empty: the build writes none
  std::string footerText;  // the board's name in the footer; empty: the address stands for it
  std::string footerLink;  // where the footer's board line links to; empty: no link
};

}  // namespace dirlume
