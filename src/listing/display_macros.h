// PCBoard's display macros (@CLS@, @MORE@, @USER@ ...): codes that make the
// board clear the screen, wait for a key or put in the caller's name. A page
// has no screen and no caller, so a page leaves them out.
#pragma once

#include <cstddef>
#include <string_view>

namespace dirlume {

// The length of the display macro that starts `text` ("@MORE@" gives 6,
// "@DELAY:10@" 10); 0 when the text starts with none.
std::size_t displayMacroLength(std::string_view text);

}  // namespace dirlume
