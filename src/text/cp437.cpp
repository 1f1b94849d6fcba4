/*
 * Converts between code page 437 bytes and Unicode, in both directions from a single table indexed
 * by byte. Going to UTF-8, the table is encoded whole on the first request, and later requests get
 * views of those stored strings. Going back, the code points themselves are searched, so an edited
 * table entry changes both directions together.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>
#include <string>

namespace dirlume {
namespace {

// The position of an entry is its code, so entries can't be reordered. Each must stay below
// U+10000, the most that encodeUtf8 can write. If a character stood twice from code 1 on, the
// lower code would be the one found for it.
constexpr std::array<char32_t, 256> glyphs = {
    U'\x0020', U'\x263A', U'\x263B', U'\x2665', U'\x2666', U'\x2663', U'\x2660', U'\x2022',  // 0-7
    U'\x25D8', U'\x25CB', U'\x25D9', U'\x2642', U'\x2640', U'\x266A', U'\x266B', U'\x263C',  // 8-15
    U'\x25BA', U'\x25C4', U'\x2195', U'\x203C', U'\x00B6', U'\x00A7', U'\x25AC', U'\x21A8',  // 16-23
    U'\x2191', U'\x2193', U'\x2192', U'\x2190', U'\x221F', U'\x2194', U'\x25B2', U'\x25BC',  // 24-31
    U'\x0020', U'\x0021', U'\x0022', U'\x0023', U'\x0024', U'\x0025', U'\x0026', U'\x0027',  // 32-39
    U'\x0028', U'\x0029', U'\x002A', U'\x002B', U'\x002C', U'\x002D', U'\x002E', U'\x002F',  // 40-47
    U'\x0030', U'\x0031', U'\x0032', U'\x0033', U'\x0034', U'\x0035', U'\x0036', U'\x0037',  // 48-55
    U'\x0038', U'\x0039', U'\x003A', U'\x003B', U'\x003C', U'\x003D', U'\x003E', U'\x003F',  // 56-63
    U'\x0040', U'\x0041', U'\x0042', U'\x0043', U'\x0044', U'\x0045', U'\x0046', U'\x0047',  // 64-71
    U'\x0048', U'\x0049', U'\x004A', U'\x004B', U'\x004C', U'\x004D', U'\x004E', U'\x004F',  // 72-79
    U'\x0050', U'\x0051', U'\x0052', U'\x0053', U'\x0054', U'\x0055', U'\x0056', U'\x0057',  // 80-87
    U'\x0058', U'\x0059', U'\x005A', U'\x005B', U'\x005C', U'\x005D', U'\x005E', U'\x005F',  // 88-95
    U'\x0060', U'\x0061', U'\x0062', U'\x0063', U'\x0064', U'\x0065', U'\x0066', U'\x0067',  // 96-103
    U'\x0068', U'\x0069', U'\x006A', U'\x006B', U'\x006C', U'\x006D', U'\x006E', U'\x006F',  // 104-111
    U'\x0070', U'\x0071', U'\x0072', U'\x0073', U'\x0074', U'\x0075', U'\x0076', U'\x0077',  // 112-119
    U'\x0078', U'\x0079', U'\x007A', U'\x007B', U'\x007C', U'\x007D', U'\x007E', U'\x2302',  // 120-127
    U'\x00C7', U'\x00FC', U'\x00E9', U'\x00E2', U'\x00E4', U'\x00E0', U'\x00E5', U'\x00E7',  // 128-135
    U'\x00EA', U'\x00EB', U'\x00E8', U'\x00EF', U'\x00EE', U'\x00EC', U'\x00C4', U'\x00C5',  // 136-143
    U'\x00C9', U'\x00E6', U'\x00C6', U'\x00F4', U'\x00F6', U'\x00F2', U'\x00FB', U'\x00F9',  // 144-151
    U'\x00FF', U'\x00D6', U'\x00DC', U'\x00A2', U'\x00A3', U'\x00A5', U'\x20A7', U'\x0192',  // 152-159
    U'\x00E1', U'\x00ED', U'\x00F3', U'\x00FA', U'\x00F1', U'\x00D1', U'\x00AA', U'\x00BA',  // 160-167
    U'\x00BF', U'\x2310', U'\x00AC', U'\x00BD', U'\x00BC', U'\x00A1', U'\x00AB', U'\x00BB',  // 168-175
    U'\x2591', U'\x2592', U'\x2593', U'\x2502', U'\x2524', U'\x2561', U'\x2562', U'\x2556',  // 176-183
    U'\x2555', U'\x2563', U'\x2551', U'\x2557', U'\x255D', U'\x255C', U'\x255B', U'\x2510',  // 184-191
    U'\x2514', U'\x2534', U'\x252C', U'\x251C', U'\x2500', U'\x253C', U'\x255E', U'\x255F',  // 192-199
    U'\x255A', U'\x2554', U'\x2569', U'\x2566', U'\x2560', U'\x2550', U'\x256C', U'\x2567',  // 200-207
    U'\x2568', U'\x2564', U'\x2565', U'\x2559', U'\x2558', U'\x2552', U'\x2553', U'\x256B',  // 208-215
    U'\x256A', U'\x2518', U'\x250C', U'\x2588', U'\x2584', U'\x258C', U'\x2590', U'\x2580',  // 216-223
    U'\x03B1', U'\x00DF', U'\x0393', U'\x03C0', U'\x03A3', U'\x03C3', U'\x00B5', U'\x03C4',  // 224-231
    U'\x03A6', U'\x0398', U'\x03A9', U'\x03B4', U'\x221E', U'\x03C6', U'\x03B5', U'\x2229',  // 232-239
    U'\x2261', U'\x00B1', U'\x2265', U'\x2264', U'\x2320', U'\x2321', U'\x00F7', U'\x2248',  // 240-247
    U'\x00B0', U'\x2219', U'\x00B7', U'\x221A', U'\x207F', U'\x00B2', U'\x25A0', U'\x00A0',  // 248-255
};

// Gives one, two or three bytes by the size of `c`. U+263A takes the last branch: 0xE0 | 2, 0x80 |
// 0x18 and 0x80 | 0x3A make E2 98 BA.
std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

const std::array<std::string, 256>& utf8Glyphs() {
  // A function-local static is filled once even when several threads ask first, and its strings
  // stay in place until the program ends, which keeps the views given out by cp437Utf8 valid.
  static const std::array<std::string, 256> encoded = [] {
    std::array<std::string, 256> all;
    for (std::size_t code = 0; code < all.size(); ++code) all[code] = encodeUtf8(glyphs[code]);
    return all;
  }();
  return encoded;
}

}  // namespace

// A byte can't index past the 256 entries, so no range check is needed.
std::string_view cp437Utf8(std::uint8_t code) { return utf8Glyphs()[code]; }

std::optional<std::uint8_t> unicodeToCp437(char32_t character) {
  // These codes hold their own characters in the table, so the search is skipped. 127 is left out
  // because its glyph is U+2302; U+007F itself has no entry and gives nothing.
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  // Code 0 shares its blank with the space, which maps to 32 above.
  auto found = std::find(glyphs.begin() + 1, glyphs.end(), character);
  if (found == glyphs.end()) return std::nullopt;
  // Counted from the table's start, not from where the search began, so U+263A gives 1 and U+00A0
  // gives 255.
  return static_cast<std::uint8_t>(found - glyphs.begin());
}

}  // namespace dirlume
