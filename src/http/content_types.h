// The Content-Type of each file the preview server sends, chosen by the
// file's name: one table of name endings.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// The type of an HTML page that declares no character set of its own: what
// a browser takes such a page to be in.
inline constexpr std::string_view undeclaredPageCharset = "windows-1252";

// The Content-Type of the file `name`. `feedName` is the board's Atom feed,
// which is sent as a feed whatever its name ends in; an HTML page gets the
// character set `pageCharset` (see declaredCharset), every other text file
// UTF-8, and a name the table does not know application/octet-stream.
std::string contentTypeOf(std::string_view name, std::string_view feedName, std::string_view pageCharset);

// Whether `name` is an HTML page, which is what the reload script is added to.
bool isPageName(std::string_view name);

// The character set an HTML page declares in its first bytes (a meta
// charset or a meta http-equiv Content-Type), or undeclaredPageCharset.
std::string declaredCharset(std::string_view page);

}  // namespace dirlume
