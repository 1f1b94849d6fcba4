// The style sheet and the script that every modern page carries inline, so
// that a page asks for nothing outside itself and works from a disk and
// offline: modernStyle and modernScript, the texts of page.css and page.js
// of this folder (which say what they do), embedded by the build.
#pragma once

#include <cstddef>
#include <string_view>

#include "render/modern/page.css.h"
#include "render/modern/page.js.h"

namespace dirlume {

// The most the script may weigh: it is part of every page, a big one
// included, and must stay small next to the rows. (Raised by 256 bytes for
// the sort's blocks of rows, which let Chromium lay out only those near the
// view after a sort, and by 256 for the search's texts made once the page
// has loaded, which spares the first frame the work.)
inline constexpr std::size_t largestModernScript = 7 * 1024 + 768;

// The head's script, run before any row is laid out: it marks the page of an
// engine that keeps the text of rows whose layout waits for the view in its
// accessibility tree (Chromium; Firefox and WebKit leave such rows without
// text), and the style lets only such a page skip the layout of rows far
// from the view (page.css, .skim).
inline constexpr std::string_view modernHeadScript =
    "if(/Chrome\\//.test(navigator.userAgent))document.documentElement.className=\"skim\"";

}  // namespace dirlume
