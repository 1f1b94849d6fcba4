#include "render/page_numbers.h"

#include <charconv>

namespace dirlume {
namespace {

// Where the number goes: before the last dot of the file's own name, or at
// its end. A name's first byte is never that dot (a plain name is not hidden).
std::size_t numberPlace(std::string_view page) {
  const std::size_t nameStart = page.rfind('/') == std::string_view::npos ? 0 : page.rfind('/') + 1;
  const std::size_t dot = page.rfind('.');
  return dot == std::string_view::npos || dot <= nameStart ? page.size() : dot;
}

constexpr char numberMark = '-';

}  // namespace

std::string numberedPageName(std::string_view page, std::size_t number) {
  if (number <= 1) return std::string(page);
  const std::size_t place = numberPlace(page);
  std::string name(page.substr(0, place));
  name.append(1, numberMark).append(std::to_string(number)).append(page.substr(place));
  return name;
}

std::optional<std::size_t> numberOfPage(std::string_view name, std::string_view page) {
  const std::size_t place = numberPlace(page);
  const std::string_view before = page.substr(0, place);
  const std::string_view after = page.substr(place);
  if (name.size() <= page.size() + 1 || !name.starts_with(before) || !name.ends_with(after)) return std::nullopt;
  std::string_view digits = name.substr(before.size(), name.size() - before.size() - after.size());
  if (digits.front() != numberMark) return std::nullopt;
  digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '0') return std::nullopt;
  std::size_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc{} || end != digits.data() + digits.size() || number < 2) return std::nullopt;
  return number;
}

}  // namespace dirlume
