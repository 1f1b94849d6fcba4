// Which link targets a page may be given: the link prefix before every
// file name and the link back. A relative address, or an absolute one of a
// scheme that leads to a place (http, https; ftp for files; mailto for the
// link back), never one that runs something (javascript:, data:, vbscript:).
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

enum class LinkTarget {
  filePrefix,  // put before every file name: relative, http, https or ftp
  backLink,    // where the link back leads: relative, http, https, ftp or mailto
  boardLink,   // the board's own address: as a link back, or the board itself by telnet or ssh
};

// Whether `address` is a target of that kind. It may hold no control byte
// (a browser drops tabs and line ends from an address, and so could find
// a scheme in it the text does not show). Its first part, up to the first
// "/", "?" or "#", decides: without ":" or "&" it is relative; otherwise it
// must begin with an allowed scheme and ":". An "&" there is refused
// because the classic pages write the address as it is, where a browser
// reads "&colon;" as ":".
bool isAllowedLinkTarget(std::string_view address, LinkTarget kind);

// What a target of that kind must be, for messages: "a relative address or
// an http, https or ftp address".
std::string allowedLinkTargets(LinkTarget kind);

}  // namespace dirlume
