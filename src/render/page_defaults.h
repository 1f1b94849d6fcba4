// What a page is made with where its settings leave something out: the
// format, the language of the modern pages, the case of the names in the
// links, the border width of the tables and the charset of the listing. The
// command line, the site file and the writers of the pages all take them
// from here.
#pragma once

#include <string_view>

#include "render/link_case.h"
#include "render/output_format.h"
#include "text/charsets.h"

namespace dirlume {

// The pages of `convert` and `build`; the entry form always writes the
// classic page.
inline constexpr OutputFormat defaultPageFormat = OutputFormat::modern;

// The html element's lang of a modern page.
inline constexpr std::string_view defaultLanguage = "en";

inline constexpr LinkCase defaultLinkCase = LinkCase::lower;

// What a listing's bytes are read as: the IBM PC's own code page.
inline constexpr Charset defaultCharset = Charset::cp437;

// The border width of a table whose width is left empty.
inline constexpr std::string_view defaultBorderWidth = "0";

// `width` as given, or the default when it is empty.
constexpr std::string_view borderWidthOrDefault(std::string_view width) {
  return width.empty() ? defaultBorderWidth : width;
}

}  // namespace dirlume
