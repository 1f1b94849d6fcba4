// The packing of the records of the board's search: raw DEFLATE (RFC 1951,
// which browsers undo with DecompressionStream("deflate-raw")) written in
// base64, so that a record shard is a script's string and loads from a
// disk as well as from a server.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

std::string packedText(std::string_view text);

// The text of a packing; nothing when it is none, or would unpack to more
// than `largest` bytes.
std::optional<std::string> unpackedText(std::string_view packed, std::size_t largest);

}  // namespace dirlume
