/*
 * Judges by its text alone whether an address may become a link, and words the same rule for
 * messages. Both public functions take their schemes from schemesOf, so a scheme added to a list
 * is accepted and named in messages at once.
 */
#include "render/link_address_checks.h"

#include <algorithm>
#include <array>
#include <span>

namespace dirlume {
namespace {

constexpr std::array<std::string_view, 3> fileSchemes = {"http", "https", "ftp"};
constexpr std::array<std::string_view, 4> backSchemes = {"http", "https", "ftp", "mailto"};
constexpr std::array<std::string_view, 6> boardSchemes = {"http", "https", "ftp", "mailto", "telnet", "ssh"};

std::span<const std::string_view> schemesOf(LinkTarget kind) {
  switch (kind) {
    case LinkTarget::filePrefix: return fileSchemes;
    case LinkTarget::backLink: return backSchemes;
    case LinkTarget::boardLink: return boardSchemes;
  }
  return backSchemes;
}

constexpr unsigned char firstPrintableByte = 0x20;
constexpr unsigned char deleteByte = 0x7F;

bool isControlByte(char c) {
  // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for one below 0x20.
  const auto byte = static_cast<unsigned char>(c);
  return byte < firstPrintableByte || byte == deleteByte;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

}  // namespace

bool isAllowedLinkTarget(std::string_view address, LinkTarget kind) {
  if (std::ranges::any_of(address, isControlByte)) return false;
  // Without a delimiter the head is the whole address. "docs/a:b" has the head "docs", so its
  // colon starts no scheme; an empty address counts as relative, while ":x" has an empty scheme
  // and is refused.
  const std::string_view head = address.substr(0, address.find_first_of("/?#"));
  const std::size_t colon = head.find(':');
  if (colon == std::string_view::npos) return head.find('&') == std::string_view::npos;
  const std::string_view scheme = head.substr(0, colon);
  return std::ranges::any_of(schemesOf(kind), [&](std::string_view allowed) { return sameIgnoringCase(scheme, allowed); });
}

std::string allowedLinkTargets(LinkTarget kind) {
  const std::span<const std::string_view> schemes = schemesOf(kind);
  std::string text = "a relative address or an ";
  for (std::size_t at = 0; at < schemes.size(); ++at) {
    if (at > 0) text += at + 1 == schemes.size() ? " or " : ", ";
    text += schemes[at];
  }
  text += " address";
  return text;
}

}  // namespace dirlume
