/*
 * Builds the Atom feed as one string, from the settings and a list of new files. atomFeed makes
 * each address absolute with absoluteLink and then escapes it with xmlText, while urlHost supplies
 * the host for the entry ids. The files must come newest first and each must have a date, because
 * the dates are read without a test.
 */
#include "render/feed/atom_feed.h"

#include <algorithm>
#include <cstdint>

#include "text/page_characters.h"
#include "text/utf8.h"

namespace dirlume {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Whatever XML does not allow is dropped (a control) or written as U+FFFD
// (a noncharacter, a byte of no UTF-8 sequence).
std::string xmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\n':
      case '\t': out += c; break;
      default:
        if (static_cast<std::uint8_t>(c) >= 0x80) {
          const std::size_t length = validUtf8Length(text.substr(at));
          const std::string_view sequence = text.substr(at, length);
          // A length of 0 means that no valid sequence starts here. The byte is then replaced and
          // one byte skipped, so that the loop moves on; a valid sequence is skipped whole.
          const bool allowed = length > 0 && !isForbiddenInPages(utf8SequenceCharacter(sequence));
          out += allowed ? sequence : replacementCharacter;
          at += std::max<std::size_t>(length, 1);
          continue;
        }
        if (!isForbiddenInPages(static_cast<std::uint8_t>(c))) out += c;
    }
    ++at;
  }
  return out;
}

namespace {

// Only the day is known, so the time is given as midnight UTC.
std::string timestamp(const CalendarDate& date) { return isoDateText(date) + "T00:00:00Z"; }

// A name as a part of a tag URI: what a URI does not allow percent-encoded.
std::string tagPart(std::string_view name) {
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<std::uint8_t>(c);
    // These are the characters a URI leaves unreserved. A "/" inside a name becomes %2F, so the
    // one that atomFeed writes between area and file stays the only separator.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += c;
    } else {
      out.append(1, '%').append(1, hex[byte >> 4]).append(1, hex[byte & 0xF]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> urlHost(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!url.starts_with(scheme)) continue;
    std::string_view rest = url.substr(scheme.size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Drops user information before the host: "user@host:8080" becomes "host:8080" here and "host"
    // once the port is gone.
    rest = rest.substr(rest.find('@') == std::string_view::npos ? 0 : rest.find('@') + 1);
    // The port is not part of the host.
    if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos && rest.find(']') == std::string_view::npos) {
      rest = rest.substr(0, colon);
    }
    if (rest.empty()) return std::nullopt;
    return std::string(rest);
  }
  return std::nullopt;
}

std::string absoluteLink(std::string_view baseUrl, std::string_view link) {
  // A scheme ends at a ":" that comes before any "/", "?" or "#".
  if (const std::size_t colon = link.find(':'); colon != std::string_view::npos && colon < link.find_first_of("/?#")) {
    return std::string(link);
  }
  if (link.starts_with("//")) {
    // Adding 1 keeps the scheme with its colon, "https:", and the link brings the slashes. For a
    // base without a scheme, npos + 1 wraps to 0 and nothing is put in front.
    std::string address(baseUrl.substr(0, baseUrl.find("://") + 1));
    address += link;
    return address;
  }
  if (link.starts_with("/")) {
    const std::size_t schemeEnd = baseUrl.find("://");
    // The search starts after the "://", whose slashes would otherwise be taken for the path. A
    // base without a path gives npos, and the whole of it is kept.
    const std::size_t hostEnd = baseUrl.find('/', schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3);
    return std::string(baseUrl.substr(0, hostEnd)) + std::string(link);
  }
  std::string folder(baseUrl);
  // Without this slash the link would run into the folder's last name.
  if (!folder.ends_with('/')) folder += '/';
  return folder + std::string(link);
}

std::string atomFeed(const FeedSettings& settings, const std::vector<NewFile>& files) {
  const std::string host = urlHost(settings.baseUrl).value_or("localhost");
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  feed += "<id>" + xmlText(absoluteLink(settings.baseUrl, settings.feedName)) + "</id>\n";
  feed += "<title>" + xmlText(settings.title) + " \xE2\x80\x93 new files</title>\n";
  // The first file is the newest, so its date is the feed's; an empty feed takes the build date.
  feed += "<updated>" + timestamp(files.empty() ? settings.built : *files.front().file.date) + "</updated>\n";
  feed += "<author><name>" + xmlText(settings.title) + "</name></author>\n";
  feed += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" +
          xmlText(absoluteLink(settings.baseUrl, settings.feedName)) + "\"/>\n";
  if (!settings.pageName.empty()) {
    feed += "<link rel=\"alternate\" type=\"text/html\" href=\"" +
            xmlText(absoluteLink(settings.baseUrl, settings.pageName)) + "\"/>\n";
  }
  feed += "<generator>DIRLUME</generator>\n";
  for (const NewFile& entry : files) {
    const FileRecord& file = entry.file;
    feed += "<entry>\n";
    // Made from the host, the file's date, the area name and the file name, with nothing from the
    // build itself, so a reader knows the entry again after a rebuild. A change to any of the four
    // makes it a new entry.
    feed += "<id>tag:" + xmlText(host) + "," + isoDateText(*file.date) + ":" +
            tagPart(entry.areaName) + "/" + tagPart(file.name) + "</id>\n";
    feed += "<title>" + xmlText(file.name) + "</title>\n";
    feed += "<updated>" + timestamp(*file.date) + "</updated>\n";
    if (!file.link.empty()) feed += "<link href=\"" + xmlText(absoluteLink(settings.baseUrl, file.link)) + "\"/>\n";
    if (settings.rowLinks && !file.anchor.empty()) {
      feed.append("<link rel=\"related\" type=\"text/html\" href=\"")
          .append(xmlText(absoluteLink(settings.baseUrl, rowAddress(entry))))
          .append("\"/>\n");
    }
    feed += "<category term=\"" + xmlText(entry.areaName) + "\" label=\"" + xmlText(entry.areaTitle) + "\"/>\n";
    std::string summary;
    for (const std::string& line : file.description) {
      // The line end goes in only once there is text, so empty lines at the start of a description
      // disappear while later ones are kept.
      if (!summary.empty()) summary += '\n';
      summary += line;
    }
    feed += "<summary type=\"text\">" + xmlText(summary) + "</summary>\n";
    feed += "</entry>\n";
  }
  feed += "</feed>\n";
  return feed;
}

}  // namespace dirlume
