// The characters that no page, feed or list may hold, since HTML and XML
// forbid them: the controls but tab, line feed and carriage return (U+0000
// among them, DEL and the C1 controls U+0080 to U+009F too), and the
// noncharacters (U+FDD0 to U+FDEF and the last two of every plane, U+FFFE
// and U+FFFF among them).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

bool isForbiddenInPages(char32_t character);

// The first forbidden character of `text`: each valid UTF-8 sequence read as
// its character, any other byte as the code it has alone. Nothing when the
// text holds none.
std::optional<char32_t> firstForbiddenCharacter(std::string_view text);

// "U+FFFF": a character as a message names it.
std::string characterName(char32_t character);

}  // namespace dirlume
