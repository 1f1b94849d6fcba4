// The file links of a modern page: the prefix made a valid URL, the name a
// percent-encoded path segment.
#include "render/link_address.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/written_page.h"

namespace dirlume {
namespace {

struct Case {
  std::string text;
  std::string address;
};

TEST(LinkAddress, ThePrefixIsKeptWithOnlyWhatAUrlDoesNotAllowEncoded) {
  const std::vector<Case> cases = {
      {"files/", "files/"},
      {"https://bbs.example.org:8080/dl?area=2&x=[1]#top/", "https://bbs.example.org:8080/dl?area=2&amp;x=[1]#top/"},
      {"my files/", "my%20files/"},
      {"a\"b<c>d\\e^f`g{h|i}j/", "a%22b%3Cc%3Ed%5Ce%5Ef%60g%7Bh%7Ci%7Dj/"},
      {"already%20encoded/%2f/", "already%20encoded/%2f/"},
      {"100%/%4/%zz", "100%25/%254/%25zz"},
      {"caf\xc3\xa9/", "caf%C3%A9/"},   // UTF-8 as it is
      {"caf\x82/", "caf%C3%A9/"},       // code page 437 turned UTF-8
      {"tab\there/", "tab%09here/"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeLinkPrefix(page, c.text); }), c.address) << c.text;
  }
}

TEST(LinkAddress, TheNameIsOnePathSegment) {
  struct NameCase {
    std::string name;
    LinkCase linkCase;
    std::string segment;
    Charset charset = Charset::cp437;
  };
  const std::vector<NameCase> cases = {
      {"PKZ204G.EXE", LinkCase::lower, "pkz204g.exe"},
      {"PKZ204G.EXE", LinkCase::asIs, "PKZ204G.EXE"},
      {"a-b_c~d.e", LinkCase::lower, "a-b_c~d.e"},
      {"A&B #1?.ZIP", LinkCase::lower, "a%26b%20%231%3F.zip"},
      {"50%OFF.TXT", LinkCase::asIs, "50%25OFF.TXT"},
      {"'Q\"<>/\\.ZIP", LinkCase::lower, "%27q%22%3C%3E%2F%5C.zip"},
      {"\x8e" "BER.ZIP", LinkCase::lower, "%C3%84ber.zip"},  // code page 437 A umlaut, not lower-cased
      {"\x01.TXT", LinkCase::lower, "%E2%98%BA.txt"},          // the smiley, as the page shows it
      {"\x7f", LinkCase::lower, "%E2%8C%82"},
      {"+=:@!$,;", LinkCase::lower, "%2B%3D%3A%40%21%24%2C%3B"},
      // In the listing's charset, and UTF-8 read a character at a time.
      {"\x8f\xe0\xa8\xa2\xa5\xe2.ZIP", LinkCase::lower, "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82.zip", Charset::cp866},
      {"\x80" "5.TXT", LinkCase::lower, "%E2%82%AC5.txt", Charset::cp1252},
      {"\xd0\x9f\xf0\x9f\x98\x80.ZIP", LinkCase::asIs, "%D0%9F%F0%9F%98%80.ZIP", Charset::utf8},
      {"\x8e" "BER.ZIP", LinkCase::lower, "%C3%84ber.zip", Charset::utf8},  // no sequence: code page 437
      // Four-byte characters, each written as twelve, past a segment's end.
      {std::string(20, 'a') + [] {
         std::string emoji;
         for (int i = 0; i < 12; ++i) emoji += "\xf0\x9f\x98\x80";
         return emoji;
       }(),
       LinkCase::asIs,
       std::string(20, 'a') + [] {
         std::string encoded;
         for (int i = 0; i < 12; ++i) encoded += "%F0%9F%98%80";
         return encoded;
       }(),
       Charset::utf8},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(writtenPage([&](OutputWriter& page) { writeLinkName(page, c.name, c.linkCase, c.charset); }), c.segment)
        << c.name;
    // The plain address of the JSON lists and the feed, after what stands before it.
    std::string address = "/files/";
    appendLinkName(address, c.name, c.linkCase, c.charset);
    EXPECT_EQ(address, "/files/" + c.segment) << c.name;
  }
}

// A name of the bytes a segment keeps is written a word at a time, the
// last word ending where the name does: the same as byte by byte, in both
// cases, at every length.
TEST(LinkAddress, ANameOfUnreservedBytesIsWrittenAsByteByByte) {
  const std::string letters = "AZaz09-._~MixedCASE_Name.EXT[";
  for (const LinkCase linkCase : {LinkCase::lower, LinkCase::asIs}) {
    const LinkNames names(linkCase, Charset::cp437);
    for (std::size_t length = 1; length < 40; ++length) {
      std::string name;
      for (std::size_t at = 0; at < length; ++at) name += letters[at % (letters.size() - 1)];
      const std::string bytewise = writtenPage([&](OutputWriter& page) { names.write(page, name); });
      EXPECT_EQ(writtenPage([&](OutputWriter& page) { names.writeUnreserved(page, name); }), bytewise) << name;
      std::string expected = name;
      if (linkCase == LinkCase::lower) {
        for (char& c : expected) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      }
      EXPECT_EQ(bytewise, expected) << name;
    }
  }
  // "@" and "[", next to the letters, stay as they are.
  const LinkNames lower(LinkCase::lower, Charset::cp437);
  EXPECT_EQ(writtenPage([&](OutputWriter& page) { lower.writeUnreserved(page, "@AZ[`az{@AZ[`az{"); }),
            "@az[`az{@az[`az{");
}

// A page of the board is linked by its name: an ordinary name is its own
// address, in both formats, and only what would change what the address
// means is encoded.
TEST(LinkAddress, APageNameIsOnePathSegmentThatNeverReadsAsAScheme) {
  const std::vector<Case> cases = {
      {"index.html", "index.html"},
      {"FILES_1-a~b.html", "FILES_1-a~b.html"},
      {"my page (old).html", "my page (old).html"},
      {"caf\xc3\xa9.html", "caf\xc3\xa9.html"},
      {"javascript:alert(document.domain)", "javascript%3Aalert(document.domain)"},
      {"a:1.html", "a%3A1.html"},
      {"new#1.html", "new%231.html"},
      {"b%41.html", "b%2541.html"},
      {"what?.html", "what%3F.html"},
      {"&#106;avascript&colon;x", "%26%23106;avascript%26colon;x"},
      {"say \"hi\".html", "say %22hi%22.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(pageAddress(c.text), c.address) << c.text;
  // The modern pages then write what else a URL does not allow as %XX.
  EXPECT_EQ(writtenPage([](OutputWriter& page) { writeLinkPrefix(page, pageAddress("my page #1.html")); }),
            "my%20page%20%231.html");
}

}  // namespace
}  // namespace dirlume
