// Fuzzing the modern page's rows and banner: any bytes as a listing, with
// any header count and in any charset, must give a page body of valid UTF-8
// with no control byte but the line end, in which every "<" starts one of
// the program's own tags, every "&" one of its character references, no ">"
// stands outside a tag, and the colour spans of each cell (and of the
// banner) are balanced and closed by its end.
//
// Input layout: byte 0 picks the header count (its low three bits), the
// link case (bit 3) and the charset (bits 4 to 6, the number taken modulo
// the number of charsets); the rest is the listing. With bit 7 set, the
// listing is also written as numbered pages of one to three files (the
// count from the input's size), which together must hold the one page's
// file rows in order, none holding more files than its share.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "listing/layouts.h"
#include "listing/listing_reader.h"
#include "listing/listing_summary.h"
#include "render/listing_output.h"
#include "render/page_numbers.h"
#include "render/modern/modern_page.h"
#include "render/page_settings.h"
#include "system/output_writer.h"
#include "errors/run_error.h"
#include "fuzz_require.h"
#include "fuzz_string_sink.h"
#include "system/byte_stream.h"
#include "text/charsets.h"
#include "text/utf8.h"

namespace {

using dirlume::fuzz::require;
using dirlume::fuzz::StringSink;

// The listings grow no longer than this, so that a run stays quick.
constexpr std::size_t largestListing = 64 * 1024;

class BytesSource final : public dirlume::ByteSource {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min(size, bytes_.size());
    if (count > 0) std::memcpy(buffer, bytes_.data(), count);
    bytes_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view bytes_;
};

// The body the page writes for `listing`, and the error it raised (0 for none).
std::string pageBody(const dirlume::PageSettings& settings, std::string_view listing, int& error) {
  std::string bytes;
  dirlume::OutputWriter page(std::make_unique<StringSink>(bytes));
  dirlume::ListingReader reader(std::make_unique<BytesSource>(listing));
  error = 0;
  try {
    dirlume::convertModernListing(settings, dirlume::CalendarDate{1996, 3, 5}, reader, page);
  } catch (const dirlume::RunError& raised) {
    error = raised.number();
  }
  page.close();
  return bytes;
}

// Every page `settings` writes for `listing`, the first first; nothing
// when the reading raised an error.
std::vector<std::string> pagesOf(const dirlume::PageSettings& settings, std::string_view listing) {
  std::vector<std::string> pages(1);
  try {
    dirlume::OutputWriter first(std::make_unique<StringSink>(pages.front()));
    const std::unique_ptr<dirlume::ListingOutput> output = dirlume::modernPage(first, settings, dirlume::CalendarDate{1996, 3, 5});
    output->start();
    const dirlume::ReadingWish wish = dirlume::readingWishOf(settings);
    const dirlume::ReadingRules rules{wish.dateOrder.value_or(dirlume::DateOrder::mdy), wish.continuation, wish.charset};
    const std::unique_ptr<dirlume::ListingLines> reader =
        dirlume::layoutReader(dirlume::ListingLayout::pcboard, *output->events(), rules);
    dirlume::ListingReader source(std::make_unique<BytesSource>(listing));
    dirlume::readListingLines(source, settings.headerLinesToSkip, *reader);
    output->finish(dirlume::ListingSummary{});
    first.close();
    output->writeMorePages([&pages](const std::string&) {
      pages.emplace_back();
      return std::make_unique<dirlume::OutputWriter>(std::make_unique<StringSink>(pages.back()));
    });
  } catch (const dirlume::RunError&) {
    return {};
  }
  return pages;
}

// The ids of a page's file rows, in order.
std::vector<std::string> fileRowIds(std::string_view page) {
  std::vector<std::string> ids;
  constexpr std::string_view idStart = " id=\"f-";
  for (std::size_t at = page.find("<tr"); at != std::string_view::npos; at = page.find("<tr", at + 1)) {
    const std::size_t end = page.find('>', at);
    const std::size_t id = page.substr(at, end - at).find(idStart);
    if (id == std::string_view::npos) continue;
    const std::size_t from = at + id + idStart.size();
    ids.emplace_back(page.substr(from, page.find('"', from) - from));
  }
  return ids;
}

void checkNumberedPages(dirlume::PageSettings settings, std::string_view listing, std::size_t pageFiles) {
  const std::vector<std::string> whole = pagesOf(settings, listing);
  settings.pageFiles = pageFiles;
  const std::vector<std::string> pages = pagesOf(settings, listing);
  require(whole.empty() == pages.empty(), "the pages fail where the one page does");
  if (whole.empty()) return;
  std::vector<std::string> joined;
  for (const std::string& page : pages) {
    const std::vector<std::string> ids = fileRowIds(page);
    require(ids.size() <= pageFiles, "no page holds more files than its share", pageFiles, ids.size());
    require(pages.size() == 1 || !ids.empty(), "every numbered page holds a file");
    joined.insert(joined.end(), ids.begin(), ids.end());
  }
  const std::vector<std::string> expected = fileRowIds(whole.front());
  require(pages.size() == dirlume::pageCount(expected.size(), pageFiles), "the pages the files take", pageFiles, pages.size());
  require(joined == expected, "the pages together hold the one page's file rows in order");
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }

// `text` with every run of digits as one "9", for tags whose numbers vary.
std::string digitsFolded(std::string_view text) {
  std::string folded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (isDigit(text[at]) || (text[at] == ',' && at > 0 && isDigit(text[at - 1]))) {
      if (folded.empty() || folded.back() != '9') folded += '9';
    } else {
      folded += text[at];
    }
  }
  return folded;
}

// A link address as the page writes it: URL characters and %XX only, "&"
// only as &amp;.
bool isOwnAddress(std::string_view address) {
  constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$'()*+,;=";
  for (std::size_t at = 0; at < address.size(); ++at) {
    const char c = address[at];
    if (c == '%') {
      if (at + 2 >= address.size() || !isHexDigit(address[at + 1]) || !isHexDigit(address[at + 2])) return false;
    } else if (c == '&') {
      if (address.substr(at, 5) != "&amp;") return false;
    } else if (allowed.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

bool isColourSpan(std::string_view tag) {
  return tag.size() == 22 && tag.starts_with("<span class=\"bg") && isHexDigit(tag[15]) &&
         tag.substr(16, 3) == " fg" && isHexDigit(tag[19]) && tag.substr(20) == "\">";
}

// The tags the rows and the banner are made of, their numbers folded.
const std::set<std::string, std::less<>> rowTags = {
    "<pre class=\"banner\" tabindex=\"9\" role=\"region\" aria-label=\"Banner\">", "</pre>", "</span>", "<br>", "<tr>", "<tr class=\"offline\">",
    "<tr class=\"heading\">", "<td class=\"name\">", "<td class=\"size\">", "<td class=\"date\">",
    "<td class=\"desc\">", "<th colspan=\"9\" scope=\"rowgroup\">", "</th>", "</td>", "</tr>", "</a>", "<time datetime=\"9-9-9\">", "</time>",
    "<td class=\"size\" data-bytes=\"9\" title=\"9 byte\">", "<td class=\"size\" data-bytes=\"9\" title=\"9 bytes\">",
    "<tbody>", "</tbody>", "</table>",
};

// A file row with its permalink: <tr id="f-..."> (class="offline" first for
// a file off-line), the id of letters, digits and "-._~" alone, as it needs
// no escaping.
bool isFileRowTag(std::string_view tag) {
  for (std::string_view start : {"<tr id=\"f-", "<tr class=\"offline\" id=\"f-"}) {
    if (!tag.starts_with(start) || !tag.ends_with("\">")) continue;
    const std::string_view id = tag.substr(start.size(), tag.size() - start.size() - 2);
    return std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
             c == '_' || c == '~';
    });
  }
  return false;
}

bool isOwnTag(std::string_view tag, const std::set<std::string, std::less<>>& frameTags) {
  if (frameTags.contains(tag) || rowTags.contains(digitsFolded(tag)) || isColourSpan(tag) || isFileRowTag(tag)) {
    return true;
  }
  constexpr std::string_view linkStart = "<a href=\"";
  return tag.starts_with(linkStart) && tag.ends_with("\">") &&
         isOwnAddress(tag.substr(linkStart.size(), tag.size() - linkStart.size() - 2));
}

// The tags of the page's own frame: those of a listing with no line.
std::set<std::string, std::less<>> frameTagsOf(dirlume::PageSettings settings) {
  settings.headerLinesToSkip = 0;
  int error = 0;
  const std::string frame = pageBody(settings, {}, error);
  require(error == 0, "an empty listing gives a page", 0, error);
  std::set<std::string, std::less<>> tags;
  for (std::size_t at = frame.find('<'); at != std::string::npos; at = frame.find('<', at + 1)) {
    tags.emplace(frame.substr(at, frame.find('>', at) - at + 1));
  }
  return tags;
}

constexpr std::string_view references[] = {"&amp;", "&lt;", "&gt;", "&quot;"};

void checkCharacters(std::string_view body) {
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t length = dirlume::validUtf8Length(body.substr(at));
    require(length > 0, "the body is valid UTF-8", body.substr(at, 16));
    require(length > 1 || static_cast<unsigned char>(body[at]) >= 0x20 || body[at] == '\n',
            "no control byte but the line end", body.substr(at, 16));
    at += length;
  }
}

void checkBody(std::string_view body, const std::set<std::string, std::less<>>& frameTags) {
  checkCharacters(body);
  int openSpans = 0;
  bool inCell = false;
  for (std::size_t at = 0; at < body.size(); ++at) {
    const char c = body[at];
    if (c == '&') {
      const bool known = std::any_of(std::begin(references), std::end(references),
                                     [&](std::string_view reference) { return body.substr(at).starts_with(reference); });
      require(known, "every & starts a character reference of the program", body.substr(at, 16));
      continue;
    }
    require(c != '>', "no > outside a tag", body.substr(at > 16 ? at - 16 : 0, 32));
    if (c != '<') continue;
    const std::size_t end = body.find('>', at);
    require(end != std::string_view::npos, "every tag is closed", body.substr(at, 32));
    const std::string_view tag = body.substr(at, end - at + 1);
    require(isOwnTag(tag, frameTags), "every < starts a tag of the program", tag);
    if (tag.starts_with("<td") || tag.starts_with("<th ") || tag.starts_with("<pre")) {
      require(!inCell, "cells do not nest", tag);
      inCell = true;
    } else if (tag == "</td>" || tag == "</th>" || tag == "</pre>") {
      require(openSpans == 0, "the spans of a cell are closed at its end", openSpans == 0 ? 0 : 1, openSpans);
      inCell = false;
    } else if (isColourSpan(tag)) {
      require(inCell, "colour spans stand inside a cell", tag);
      require(openSpans == 0, "colour spans do not nest", 0, openSpans);
      ++openSpans;
    } else if (tag == "</span>" && inCell) {
      require(openSpans == 1, "a span is closed only when open", 1, openSpans);
      --openSpans;
    }
    at = end;
  }
  require(!inCell, "the last cell is closed");
  require(openSpans == 0, "no colour span is left open", 0, openSpans);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > largestListing) return 0;
  dirlume::PageSettings settings;
  settings.format = dirlume::OutputFormat::modern;
  settings.pageTitle = "Fuzzed";
  settings.fileLinkPrefix = "https://bbs.example.org/a b&c%zz/\"<>";
  settings.headerLinesToSkip = static_cast<float>(data[0] & 0x07);
  settings.linkCase = (data[0] & 0x08) != 0 ? dirlume::LinkCase::asIs : dirlume::LinkCase::lower;
  settings.charset = dirlume::charsetNames[((data[0] >> 4) & 0x07) % dirlume::charsetNames.size()].charset;
  static const std::set<std::string, std::less<>> frameTags = frameTagsOf(settings);

  int error = 0;
  const std::string body =
      pageBody(settings, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), error);
  require(error == 0 || error == dirlume::inputPastEnd || error == dirlume::illegalFunctionCall,
          "only errors 62 and 5", dirlume::inputPastEnd, error);
  // After a failure the page is incomplete; only a whole one is checked.
  if (error == 0) checkBody(body, frameTags);
  if ((data[0] & 0x80) != 0) {
    checkNumberedPages(settings, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), 1 + size % 3);
  }
  return 0;
}
