// The listing generator: names, sizes, dates and descriptions drawn from a
// fixed xorshift sequence and small word lists.
#include "listing_generator.h"

#include <array>
#include <string_view>

namespace dirlume::bench {
namespace {

constexpr std::array<std::string_view, 12> extensions = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "COM",
                                                         "DOC", "GIF", "ZOO", "RAR", "QWK", "ANS"};

constexpr std::array<std::string_view, 48> words = {
    "door",      "game",       "utility", "for",     "the",     "BBS",     "offline",  "mail",
    "reader",    "QWK",        "packer",  "FOSSIL",  "driver",  "version", "with",     "docs",
    "ANSI",      "editor",     "modem",   "init",    "strings", "&",       "result",   "codes",
    "shareware", "registered", "copy",    "sysop",   "tool",    "menu",    "system",   "upload",
    "ratio",     "checker",    "fast",    "archive", "viewer",  "batch",   "file",     "transfer",
    "Zmodem",    "protocol",   "colour",  "screens", "node",    "chat",    "bulletin", "maker"};

constexpr std::array<std::string_view, 10> bracketed = {"<beta>",   "<SYSOP.DOC>", "<new>",     "<fixed>",
                                                        "<386+>",   "<1.3>",       "<EGA/VGA>", "<demo>",
                                                        "<README>", "<update>"};

constexpr std::array<int, 12> daysInMonth = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::string_view nameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";

// The start of a continuation line: blank name, size and date columns, the
// bar in column 32 that marks more description, and a blank in column 33.
constexpr std::string_view continuationStart = "                               | ";

// Widest line the listing aims at, as on an 80-column screen.
constexpr std::size_t lineWidth = 79;
constexpr std::size_t descriptionColumn = 33;
// Room for the longest word, so that every description has at least one.
constexpr std::size_t minimumWords = 12;

// `value` in decimal, right-aligned in `width` columns filled with `pad`.
void appendNumber(std::string& out, std::uint64_t value, std::size_t width, char pad) {
  std::array<char, 20> digits;
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (count < width) out.append(width - count, pad);
  while (count > 0) out += digits[--count];
}

}  // namespace

ListingGenerator::ListingGenerator(std::uint64_t seed) : state_(seed == 0 ? 1 : seed) {}

std::uint64_t ListingGenerator::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 7;
  state_ ^= state_ << 17;
  return state_;
}

std::size_t ListingGenerator::below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }

std::size_t ListingGenerator::widthUpTo(std::size_t widest) {
  return minimumWords + below(widest - minimumWords + 1);
}

void ListingGenerator::appendHeader(std::string& out) {
  const std::string rule(78, '=');
  out += rule;
  out += "\r\n    THE LANTERN ROOM BBS  -  File Area 7: Everything Else\r\n";
  out += rule;
  out += "\r\n\r\n";
}

void ListingGenerator::appendEntry(std::string& out) {
  appendName(out);
  out += ' ';
  appendSize(out);
  out += "  ";
  appendDate(out);
  out += ' ';
  // Short one-liners as well as descriptions that fill the line.
  appendWords(out, widthUpTo(lineWidth - descriptionColumn + 1));
  out += "\r\n";

  if (below(3) != 0) return;
  for (std::size_t count = 1 + below(3); count > 0; --count) {
    out += continuationStart;
    appendWords(out, widthUpTo(lineWidth - continuationStart.size()));
    out += "\r\n";
  }
}

void ListingGenerator::appendName(std::string& out) {
  const std::size_t baseLength = 1 + below(8);
  out += nameLetters[below(26)];  // a letter first
  for (std::size_t written = 1; written < baseLength; ++written)
    out += nameLetters[below(nameLetters.size())];
  out += '.';
  out += extensions[below(extensions.size())];
  // Names fill columns 1 to 12: eight letters, the dot and three more.
  out.append(12 - (baseLength + 4), ' ');
}

void ListingGenerator::appendSize(std::string& out) {
  // Mostly tens of kilobytes, some tiny text files, a few multi-megabyte archives.
  static constexpr std::array<std::uint64_t, 4> limits = {2'000, 400'000, 4'000'000, 99'999'999};
  const std::uint64_t limit = limits[below(10) < 6 ? 1 : below(limits.size())];
  appendNumber(out, 1 + next() % limit, 8, ' ');
}

void ListingGenerator::appendDate(std::string& out) {
  const int month = 1 + static_cast<int>(below(12));
  const int day = 1 + static_cast<int>(below(static_cast<std::size_t>(daysInMonth[month - 1])));
  const int year = 85 + static_cast<int>(below(15));
  appendNumber(out, static_cast<std::uint64_t>(month), 2, '0');
  out += '-';
  appendNumber(out, static_cast<std::uint64_t>(day), 2, '0');
  out += '-';
  appendNumber(out, static_cast<std::uint64_t>(year), 2, '0');
}

void ListingGenerator::appendWords(std::string& out, std::size_t width) {
  std::size_t used = 0;
  while (true) {
    const std::string_view word =
        below(14) == 0 ? bracketed[below(bracketed.size())] : words[below(words.size())];
    const std::size_t needed = word.size() + (used == 0 ? 0 : 1);
    if (used + needed > width) return;
    if (used != 0) out += ' ';
    out += word;
    used += needed;
  }
}

}  // namespace dirlume::bench
