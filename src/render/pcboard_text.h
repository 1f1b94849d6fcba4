// PcboardText: the text of a listing's cells and banner written into the
// page, with PCBoard's @X colour codes (and, in the banner, ANSI colour
// sequences) turned into spans of the sixteen text-mode colours and the
// display macros left out. Every span opened in a cell is closed by its end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "render/html_text.h"
#include "system/output_writer.h"
#include "text/ansi_sequences.h"
#include "text/charsets.h"

namespace dirlume {

// The length of the @X code that starts `text` ("@X" and two hex digits),
// 0 when it starts with none.
std::size_t colourCodeLength(std::string_view text);

// Whether the line shows anything but blanks once its codes, macros (and,
// in the banner, escape sequences) are left out.
bool showsText(std::string_view line, bool banner);

// Which blanks appendPlainText leaves out: those at both ends, or only
// those at the end (the indent of a description line after its "|").
enum class PlainBlanks { bothEnds, trailing };

// Listing text as plain UTF-8, for the JSON lists and the feed: decoded from
// `charset`, @X codes and display macros left out, blanks trimmed as `trim`
// says; into `plain`, which is emptied first (or kept, and added to, when
// `replace` is false).
void appendPlainText(std::string& plain, std::string_view text, Charset charset, bool replace = false,
                     PlainBlanks trim = PlainBlanks::bothEnds);

// The same plain text of a name or a short field: the text itself when it
// is printable ASCII without "@" and with no blank at either end (so that
// it needs no change), else made in `scratch`.
std::string_view plainTextOf(std::string& scratch, std::string_view text, Charset charset);

class PcboardText {
 public:
  // A text-mode attribute, shown with blinking off: the background in the
  // high four bits (8 to F are the bright ones), the foreground in the low four.
  using Attribute = TextAttribute;

  // The listing's text is read in `charset`.
  PcboardText(OutputWriter& page, Charset charset);

  // Text of a cell: the listing's text with @X codes; display macros left out.
  void write(std::string_view text) {
    // Most cells are one run of glyphs in the colour already shown: put at
    // once, the rest (from a code or a character of several bytes on) read
    // as render reads it.
    if (shown_ == colour_ && text.size() <= glyphRunLimit) {
      char* out = page_.room(OutputWriter::roomLimit);
      const std::size_t at = putGlyphRun(out, text, 0, text.size(), glyphs_.cell);
      page_.wrote(out);
      if (at == text.size()) return;
      text.remove_prefix(at);
    }
    render(text, Mode{false, true});
  }
  // Text of the banner: the same, and ANSI escape sequences, of which the
  // colour ones (ESC [ ... m) change the colour and the others go.
  void writeBanner(std::string_view text) { render(text, Mode{true, true}); }
  // Takes the colour changes of a banner line that shows nothing, without
  // writing anything.
  void followBanner(std::string_view text) { render(text, Mode{true, false}); }

  // Closes the open span and goes back to the page's own colours; the saved
  // colour is forgotten too. Call at the end of every cell.
  void endCell() {
    if (shown_) page_.writeText("</span>");
    shown_.reset();
    colour_.reset();
    saved_.reset();
  }

 private:
  struct Mode {
    bool ansi;   // escape sequences are read, not shown
    bool write;  // false: only the colour changes are taken
  };

  void render(std::string_view text, Mode mode);
  // Takes the code or sequence at the start of `text`; gives its length, 0
  // when the text starts with none.
  std::size_t takeCode(std::string_view text, Mode mode);
  void takeColourCode(std::string_view code);
  // Before any glyph: the span of the current colour, opened when it is not.
  void showColour() {
    if (shown_ != colour_) switchSpan();
  }
  void switchSpan();

  // The glyphs of a cell's text and of the banner's: those of the charset,
  // but none for the bytes that may start a code ("@", and ESC in the banner).
  struct Glyphs {
    HtmlGlyphs cell;
    HtmlGlyphs banner;
  };
  static const Glyphs& glyphsOf(Charset charset);

  OutputWriter& page_;
  const CharsetDecoder& decoder_;
  const Glyphs& glyphs_;
  std::optional<Attribute> colour_;  // empty: the page's own colours
  std::optional<Attribute> saved_;   // what @X00 saved, for @XFF
  std::optional<Attribute> shown_;   // the colour of the open span; empty: none open
};

}  // namespace dirlume
