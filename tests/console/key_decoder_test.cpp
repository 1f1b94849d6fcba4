#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/key_table.h"
#include "console/terminal.h"
#include "console/terminal_keys.h"
#include "text/cp437.h"

namespace dirlume {
namespace {

using namespace std::string_literals;

// Bytes that arrive together, `delay` milliseconds after the chunk before
// them has been read up.
struct Chunk {
  std::string bytes;
  int delay = 0;
};

Chunk soon(std::string bytes) { return {std::move(bytes), 10}; }  // within the Esc wait
Chunk late(std::string bytes) { return {std::move(bytes), 1000}; }

// A terminal whose keyboard delivers chunks on a simulated clock: a timed
// read that ends before the next chunk is due gives -1 and lets the time
// pass. An endless wait with nothing left fails the test instead of hanging.
class FakeTerminalInput : public TerminalInput {
 public:
  explicit FakeTerminalInput(std::vector<Chunk> chunks) : chunks_(std::move(chunks)) {}

  int readByte(int timeoutMilliseconds) override {
    if (timeoutMilliseconds >= 0) longestWait = std::max(longestWait, timeoutMilliseconds);
    while (chunk_ < chunks_.size() && offset_ == chunks_[chunk_].bytes.size()) {
      if (chunk_ + 1 < chunks_.size()) {
        Chunk& next = chunks_[chunk_ + 1];
        if (timeoutMilliseconds >= 0 && next.delay > timeoutMilliseconds) {
          next.delay -= timeoutMilliseconds;
          return -1;
        }
      } else if (timeoutMilliseconds >= 0) {
        return -1;
      }
      ++chunk_;
      offset_ = 0;
    }
    if (chunk_ == chunks_.size()) throw std::logic_error("the keyboard script ran out");
    return static_cast<unsigned char>(chunks_[chunk_].bytes[offset_++]);
  }

  // Drops what has arrived: the rest of this chunk and those due at once.
  void discardInput() override {
    ++discardCount;
    offset_ = chunk_ < chunks_.size() ? chunks_[chunk_].bytes.size() : 0;
    while (chunk_ + 1 < chunks_.size() && chunks_[chunk_ + 1].delay == 0) {
      ++chunk_;
      offset_ = chunks_[chunk_].bytes.size();
    }
  }

  bool exhausted() const {
    return chunk_ == chunks_.size() ||
           (chunk_ + 1 == chunks_.size() && offset_ == chunks_[chunk_].bytes.size());
  }

  int longestWait = 0;
  int discardCount = 0;

 private:
  std::vector<Chunk> chunks_;
  std::size_t chunk_ = 0;
  std::size_t offset_ = 0;
};

constexpr Key ch(std::uint8_t code) { return characterKey(code); }
constexpr Key named(KeyKind kind) { return namedKey(kind); }

const Key unknown = named(KeyKind::unknown);
const Key enter = ch(13);
const Key esc = ch(27);
const Key backspace = ch(8);
const Key f = named(KeyKind::function);
const Key modF = named(KeyKind::modifiedFunction);
const Key alt = named(KeyKind::alt);

struct DecodeCase {
  const char* what;
  std::vector<Chunk> input;
  std::vector<Key> keys;
};

std::vector<Key> decodeAll(FakeTerminalInput& input, std::size_t count) {
  TerminalKeys keys(input);
  std::vector<Key> decoded;
  for (std::size_t i = 0; i < count; ++i) decoded.push_back(keys.readKey());
  return decoded;
}

void expectDecodes(const std::vector<DecodeCase>& cases) {
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminalInput input(c.input);
    EXPECT_EQ(decodeAll(input, c.keys.size()), c.keys);
    EXPECT_TRUE(input.exhausted()) << "bytes left over";
    EXPECT_LE(input.longestWait, 50);
  }
}

TEST(KeyDecoder, SingleBytes) {
  expectDecodes({
      {"printable", {{"a~ Z"}}, {ch('a'), ch('~'), ch(' '), ch('Z')}},
      {"control characters as their codes", {{"\x01\x03\x1f\t\r\n"}}, {ch(1), ch(3), ch(31), ch(9), enter, ch(10)}},
      {"both backspace bytes", {{"\x7f\x08"}}, {backspace, backspace}},
      {"NUL is Ctrl-2", {{"\0"s}}, {named(KeyKind::ctrl2)}},
  });
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  expectDecodes({
      {"CSI arrows", {{"\x1b[A\x1b[B\x1b[C\x1b[D"}},
       {named(KeyKind::up), named(KeyKind::down), named(KeyKind::right), named(KeyKind::left)}},
      {"SS3 arrows", {{"\x1bOA\x1bOB\x1bOC\x1bOD"}},
       {named(KeyKind::up), named(KeyKind::down), named(KeyKind::right), named(KeyKind::left)}},
      {"Home forms", {{"\x1b[H\x1bOH\x1b[1~\x1b[7~"}}, std::vector<Key>(4, named(KeyKind::home))},
      {"End forms", {{"\x1b[F\x1bOF\x1b[4~\x1b[8~"}}, std::vector<Key>(4, named(KeyKind::end))},
      {"Ins Del PgUp PgDn", {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}},
       {named(KeyKind::insert), named(KeyKind::del), named(KeyKind::pageUp), named(KeyKind::pageDown)}},
      {"Shift-Tab", {{"\x1b[Z"}}, {named(KeyKind::shiftTab)}},
      {"application keypad", {{"\x1bOp\x1bOy\x1bOn\x1bOj\x1bOo\x1bOX\x1bOM"}},
       {ch('0'), ch('9'), ch('.'), ch('*'), ch('/'), ch('='), enter}},
  });
}

TEST(KeyDecoder, FunctionKeys) {
  expectDecodes({
      {"F1-F4 SS3", {{"\x1bOP\x1bOQ\x1bOR\x1bOS"}}, {f, f, f, f}},
      {"F1-F4 VT220", {{"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}}, {f, f, f, f}},
      {"F1-F5 Linux console", {{"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}}, {f, f, f, f, f}},
      {"F5-F12", {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~"}},
       {f, f, f, f, f, f, f, f}},
      {"the gaps between them are no keys", {{"\x1b[16~\x1b[22~\x1b[10~"}}, {unknown, unknown, unknown}},
      {"modified", {{"\x1b[1;2P\x1b[1;5S\x1b[15;5~\x1b[24;3~\x1b[11;2~\x1bO5P"}}, {modF, modF, modF, modF, modF, modF}},
      {"shifted F-keys of the Linux console", {{"\x1b[25~\x1b[34~"}}, {modF, modF}},
  });
}

TEST(KeyDecoder, ModifiedCursorKeys) {
  expectDecodes({
      {"Ctrl with the keys that have a Ctrl meaning",
       {{"\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~\x1b[1;5~\x1b[8;5~"}},
       {named(KeyKind::ctrlLeft), named(KeyKind::ctrlRight), named(KeyKind::ctrlHome), named(KeyKind::ctrlEnd),
        named(KeyKind::ctrlPageUp), named(KeyKind::ctrlPageDown), named(KeyKind::ctrlHome),
        named(KeyKind::ctrlEnd)}},
      {"older forms of Ctrl-Left", {{"\x1b[5D\x1bO5D"}}, {named(KeyKind::ctrlLeft), named(KeyKind::ctrlLeft)}},
      {"Ctrl-Up, Ctrl-Down, Ctrl-Ins, Ctrl-Del", {{"\x1b[1;5A\x1b[1;5B\x1b[2;5~\x1b[3;5~"}},
       {unknown, unknown, unknown, unknown}},
      {"Shift, Alt, Ctrl-Shift", {{"\x1b[1;2D\x1b[1;3C\x1b[1;6H\x1b[5;2~\x1b[1;2Z"}},
       {unknown, unknown, unknown, unknown, unknown}},
      {"an explicit no-modifier", {{"\x1b[1;1D"}}, {named(KeyKind::left)}},
  });
}

TEST(KeyDecoder, EscapeAndAlt) {
  expectDecodes({
      {"Esc alone at the end", {{"\x1b"}}, {esc}},
      {"Esc, then a letter later", {{"\x1b"}, late("a")}, {esc, ch('a')}},
      {"Esc and a letter at once: Alt", {{"\x1b" "a"}}, {alt}},
      {"Alt letter in two reads", {{"\x1b"}, soon("x")}, {alt}},
      {"Alt with capitals, digits, - and =", {{"\x1bQ\x1b" "7\x1b-\x1b="}}, {alt, alt, alt, alt}},
      {"Alt-O is not a half sequence", {{"\x1bO"}, late("k")}, {alt, ch('k')}},
      {"Alt-Enter and Alt-punctuation", {{"\x1b\r\x1b,\x1b "}, late("q")}, {unknown, unknown, unknown, ch('q')}},
      {"Alt-Backspace types 127", {{"\x1b\x7f\x1b\x08"}}, {ch(127), ch(127)}},
      {"Alt-Up is one ignored key", {{"\x1b\x1b[A" "b"}}, {unknown, ch('b')}},
      {"Alt with a UTF-8 character", {{"\x1b\xc3\xa9" "b"}}, {unknown, ch('b')}},
      {"a third Esc starts a new key", {{"\x1b\x1b\x1b[B"}}, {unknown, named(KeyKind::down)}},
  });
}

TEST(KeyDecoder, SequencesAcrossReads) {
  expectDecodes({
      {"CSI split after the introducer", {{"\x1b["}, soon("A")}, {named(KeyKind::up)}},
      {"split three ways", {{"\x1b"}, soon("[1;5"), soon("D")}, {named(KeyKind::ctrlLeft)}},
      {"SS3 split", {{"\x1bO"}, soon("P")}, {f}},
      {"UTF-8 split", {{"\xc3"}, soon("\xa9")}, {ch(130)}},
      {"Esc and a sequence typed later", {{"\x1b"}, late("\x1b[A")}, {esc, named(KeyKind::up)}},
  });
}

TEST(KeyDecoder, UnknownAndBrokenSequencesAreSwallowed) {
  expectDecodes({
      {"bracketed paste", {{"\x1b[200~hi\x1b[201~"}}, {unknown, ch('h'), ch('i'), unknown}},
      {"terminal reports and mouse", {{"\x1b[?1;2c\x1b[<0;10;5M\x1b[12;40R"}}, {unknown, unknown, unknown}},
      {"unknown numbers and forms", {{"\x1b[99~\x1b[2:3~\x1b[1;5;7A\x1b[1 q\x1bOz\x1b[[Z"}},
       {unknown, unknown, unknown, unknown, unknown, unknown}},
      {"cut off by a pause", {{"\x1b[1;"}, late("x")}, {unknown, ch('x')}},
      {"Esc [ alone", {{"\x1b["}, late("y")}, {unknown, ch('y')}},
      {"a control byte breaks it and still counts", {{"\x1b[12\x7f\x1b[1;\x1b[B"}},
       {unknown, backspace, unknown, named(KeyKind::down)}},
      {"Linux console form broken", {{"\x1b[[\r"}}, {unknown, enter}},
      {"too long to be a key, whatever it starts with",
       {{"\x1b[" + std::string(31, '0') + "5" + std::string(60, '0') + "~z"}}, {unknown, ch('z')}},
  });
}

TEST(KeyDecoder, Utf8Characters) {
  expectDecodes({
      {"with a code page 437 code", {{"\xc3\xa9\xe2\x96\x91\xe2\x98\xba\xc2\xb2\xe2\x8c\x82"}},
       {ch(130), ch(176), ch(1), ch(253), ch(127)}},
      {"without one", {{"\xe2\x82\xac\xf0\x9f\x98\x80" "a"}}, {unknown, unknown, ch('a')}},
      {"glyphs of editing codes do not edit", {{"\xe2\x99\xa5\xe2\x99\xaa\xe2\x86\x90" "c"}},
       {unknown, unknown, unknown, ch('c')}},
      {"stray continuation and bad leads", {{"\xa9\xff\xc0\xaf"}}, {unknown, unknown, unknown, unknown}},
      {"cut short by another byte", {{"\xc3" "a\xe2\x96\r"}}, {unknown, ch('a'), unknown, enter}},
      {"cut short by a pause", {{"\xe2\x96"}, late("b")}, {unknown, ch('b')}},
      {"surrogate and overlong forms", {{"\xed\xa0\x80\xe0\x80\xa9\xf4\x90\x80\x80"}}, {unknown, unknown, unknown}},
  });
}

// Every glyph of code page 437 outside ASCII, pasted as UTF-8: one the
// editor would take as an editing key (a smiley for Ctrl-B, a note for
// Enter) is dropped, every other arrives as its own code.
TEST(KeyDecoder, NoPastedGlyphActsAsAnEditingKey) {
  for (int code = 0; code < 256; ++code) {
    std::string glyph(cp437Utf8(static_cast<std::uint8_t>(code)));
    if (glyph.size() == 1) continue;
    SCOPED_TRACE("code " + std::to_string(code));
    FakeTerminalInput input({{glyph}});
    Key key = decodeAll(input, 1)[0];
    KeyAction action = actionOf(key);
    EXPECT_TRUE(action == KeyAction::type || action == KeyAction::ignore);
    EXPECT_EQ(key, editsLine(static_cast<std::uint8_t>(code)) ? unknown : ch(static_cast<std::uint8_t>(code)));
  }
}

TEST(TerminalKeys, KeyWaitingLooksWithoutWaitingAndKeepsTheByte) {
  FakeTerminalInput input({{"ab"}, {"\x1b[D", 0}, soon("z")});
  TerminalKeys keys(input);
  EXPECT_EQ(keys.readKey(), ch('a'));
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_TRUE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), ch('b'));
  EXPECT_TRUE(keys.keyWaiting());  // the Esc of the arrow is already there
  EXPECT_EQ(keys.readKey(), named(KeyKind::left));
  EXPECT_FALSE(keys.keyWaiting());  // the z is 10 ms away: no waiting for it
  EXPECT_EQ(keys.readKey(), ch('z'));
  EXPECT_TRUE(input.exhausted());
}

TEST(TerminalKeys, DiscardDropsWhatWasReadAheadAndTheTerminalsInput) {
  FakeTerminalInput input({{"xy"}, {"abc", 0}, late("q")});
  TerminalKeys keys(input);
  EXPECT_EQ(keys.readKey(), ch('x'));
  ASSERT_TRUE(keys.keyWaiting());  // holds the y
  keys.discardTypeahead();
  EXPECT_EQ(input.discardCount, 1);
  EXPECT_FALSE(keys.keyWaiting());
  EXPECT_EQ(keys.readKey(), ch('q'));
}

TEST(TerminalKeys, PauseSleeps) {
  FakeTerminalInput input({});
  TerminalKeys keys(input);
  auto start = std::chrono::steady_clock::now();
  keys.pause(std::chrono::milliseconds(20));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace dirlume
