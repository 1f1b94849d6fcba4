// The address of a file's link in a modern page: the link prefix, made a
// valid URL, then the file name as one percent-encoded path segment; and
// the address of a page of the board, in every format.
#pragma once

#include <string>
#include <string_view>

#include "render/link_case.h"
#include "system/output_writer.h"
#include "text/charsets.h"

namespace dirlume {

// The prefix as given, with only what a URL does not allow written as %XX:
// blanks, quotes, angle brackets, control bytes, bytes beyond ASCII (of its
// UTF-8 form, read as code page 437 when it is not UTF-8) and a "%" that
// starts no %XX. A "&" is written as &amp;, as an attribute needs.
void writeLinkPrefix(OutputWriter& page, std::string_view prefix);
// The same as a text, for a page that puts it before every name.
std::string linkPrefixMarkup(std::string_view prefix);

// A setting's text (writeSettingHtml) as a link to `address`, written as
// writeLinkPrefix writes it; the text alone when there is no address.
void writeLinkedSetting(OutputWriter& page, std::string_view address, std::string_view text);

// The name (listing text in `charset`) as a path segment: A-Z a-z 0-9 - . _ ~
// stay, every other byte of its UTF-8 form becomes %XX in upper case. A to Z
// are lower-cased first unless `linkCase` says as-is.
void writeLinkName(OutputWriter& page, std::string_view name, LinkCase linkCase, Charset charset);

// writeLinkName for the many names of one page or list, its table looked
// up once: the one table of what each byte of a name becomes in a link.
struct LinkGlyphs;
class LinkNames {
 public:
  // What one byte of a name adds at most (U+FFFD for a byte of no valid
  // UTF-8: three bytes as %XX), and the bytes a byte's glyph is copied in.
  static constexpr std::size_t widestByte = 9;
  static constexpr std::size_t glyphBytes = 16;
  // The most bytes `put` writes for a name of `bytes` bytes, with the room
  // the copy of the last glyph's whole 16 bytes needs.
  static constexpr std::size_t room(std::size_t bytes) { return bytes * widestByte + glyphBytes; }

  LinkNames(LinkCase linkCase, Charset charset);
  void write(OutputWriter& page, std::string_view name) const;
  // The name as a path segment at `out`, which has room(name.size()) bytes;
  // gives the end of what it wrote.
  char* put(char* out, std::string_view name) const;
  // The same for a name of A-Z a-z 0-9 - . _ ~ alone, which only the case
  // changes: 8 bytes at a time.
  void writeUnreserved(OutputWriter& page, std::string_view name) const;
  char* putUnreserved(char* out, std::string_view name) const;

 private:
  const LinkGlyphs& glyphs_;
  const CharsetDecoder& decoder_;
  bool lower_;
};

// A page of the board (a plain file name in the output folder) as the
// address that links to it from beside it: "%", "#", "?", ":", "&" and '"'
// written as %XX, so that the name is one path segment and never reads as a
// scheme, a query, a fragment or a character reference. Every other byte
// stays as it is, so that an ordinary name is its own address: the modern
// pages encode what else a URL does not allow as they write it
// (writeLinkPrefix), the classic pages write it as it is.
std::string pageAddress(std::string_view name);

// The whole address as plain text, not as an attribute, for the JSON lists
// and the feed: the prefix, encoded once for many names, and a name after it.
std::string encodedLinkPrefix(std::string_view prefix);
void appendLinkName(std::string& address, std::string_view name, LinkCase linkCase, Charset charset);

}  // namespace dirlume
