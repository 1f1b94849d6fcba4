// What an index tells of one listing: how many files it lists, their total
// size and the newest file date, gathered while the listing is converted.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>


namespace dirlume {

struct ListingDate {
  int year = 0;  // four digits
  int month = 0;
  int day = 0;
  friend auto operator<=>(const ListingDate&, const ListingDate&) = default;
};

// The date of a listing's date column, "MM-DD-YY", with years below 80 read
// as 20YY and the others as 19YY; nothing for any other text or a day the
// calendar does not have.
std::optional<ListingDate> listingDate(std::string_view text);

// "YYYY-MM-DD", for years 0 to 9999.
std::string isoDateText(const ListingDate& date);
std::array<char, 10> isoDateChars(const ListingDate& date);
// "MM-DD-YY", as a listing writes it.
std::string listingDateText(const ListingDate& date);
// The date of an "YYYY-MM-DD" text; nothing for any other text.
std::optional<ListingDate> isoDate(std::string_view text);

// A size for people: "812 bytes", "47 KB", "1.2 MB", "3.4 GB" (powers of 1024).
std::string readableSize(std::int64_t bytes);

// The same text without a string, for a page that writes one per file.
struct SizeText {
  std::array<char, 32> chars{};
  std::size_t size = 0;
  std::string_view text() const { return {chars.data(), size}; }
};
SizeText readableSizeText(std::int64_t bytes);
// The exact size with a comma between groups of three digits: "48,128 bytes", "1 byte".
SizeText exactSizeText(std::int64_t bytes);

// The size column as a number of bytes: digits with blanks around them;
// nothing for any other text.
std::optional<std::int64_t> listingSize(std::string_view text);

struct ListingSummary {
  std::int64_t files = 0;       // file lines
  std::int64_t totalBytes = 0;  // the sum of the sizes that are numbers
  std::optional<ListingDate> newest;

  // A file whose size and date have been read already.
  void count(std::optional<std::int64_t> bytes, const std::optional<ListingDate>& date);
  friend bool operator==(const ListingSummary&, const ListingSummary&) = default;
};

}  // namespace dirlume
