// Writing JSON: strings escaped as RFC 8259 asks, so that any UTF-8 text
// can be written as a JSON string.
#pragma once

#include <string>
#include <string_view>

namespace dirlume {

// `text` as a JSON string, quotes included. Bytes that are not valid UTF-8
// become U+FFFD, so that the result is always valid JSON, and so do the
// characters no page may hold (text/page_characters.h) above 127.
std::string jsonString(std::string_view text);
// The same, appended to `out`.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace dirlume
