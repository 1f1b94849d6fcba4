/*
 * Drives an OutputWriter over an in-memory sink and reads from a SinkRecord what reached it: the
 * bytes, the size of each write, and whether the sink was committed or is still open. The record
 * is declared before the writer, so it outlives the sink that reports into it. Texts gather in a
 * buffer of bufferSize bytes and reach the sink when that fills or at close, which is why many
 * cases count bytes up to its very edge. The later tests fill the buffer directly through room, or
 * insert owed bytes at places already passed.
 */
#include "system/output_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "errors/run_error.h"
#include "support/memory_streams.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

constexpr std::size_t block = OutputWriter::bufferSize;

TEST(PageWriterTest, WritesTextsAndLinesUnchanged) {
  struct Case {
    const char* label;
    std::vector<std::pair<bool, std::string>> writes;  // true: writeLine
    std::string expected;
  };
  // The odd bytes are given with their length of 6, because they begin with a NUL that would
  // otherwise end the text at once.
  const std::vector<Case> cases = {
      {"a line gets CR LF", {{true, "<HTML>"}}, "<HTML>\r\n"},
      {"an empty line is CR LF alone", {{true, ""}}, "\r\n"},
      {"an empty text writes nothing", {{false, ""}}, ""},
      {"texts run on one line", {{false, "ab"}, {false, "cd"}, {true, "e"}, {false, "f"}}, "abcde\r\nf"},
      {"odd bytes pass unchanged", {{false, std::string("\0\x1a\r\n\xff\"", 6)}}, std::string("\0\x1a\r\n\xff\"", 6)},
  };
  for (const Case& c : cases) {
    SinkRecord record;
    OutputWriter page(std::make_unique<MemorySink>(record));
    for (const auto& [asLine, text] : c.writes) {
      if (asLine) {
        page.writeLine(text);
      } else {
        page.writeText(text);
      }
    }
    // These texts are far shorter than the buffer, so the record is complete only after closing.
    page.close();
    EXPECT_EQ(record.bytes, c.expected) << c.label;
    EXPECT_TRUE(record.committed) << c.label;
  }
}

TEST(PageWriterTest, WritesOutWholeBuffersAndTheRestAtClosing) {
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  const std::string piece(1000, 'x');
  // Whole pieces are added while they stay below a block, then the remainder less one. With a
  // block of 4096, say, four pieces make 4000 and 95 bytes more make 4095. The block must not be a
  // multiple of 1000, or the subtraction below would wrap.
  for (std::size_t written = 0; written + piece.size() < block; written += piece.size()) page.writeText(piece);
  page.writeText(std::string(block % 1000 - 1, 'y'));
  EXPECT_TRUE(record.writeSizes.empty()) << "one byte short of a full buffer";

  page.writeText("zz");  // fills the buffer and starts the next one
  ASSERT_EQ(record.writeSizes, std::vector<std::size_t>{block});
  EXPECT_EQ(record.bytes.back(), 'z');

  // One "z" is already waiting, so these bytes complete two buffers and again leave a single byte,
  // which is the write of size 1 at closing.
  page.writeText(std::string(2 * block, 'w'));  // spans two more buffers
  EXPECT_EQ(record.writeSizes, (std::vector<std::size_t>{block, block, block}));
  EXPECT_FALSE(record.committed);

  page.close();
  EXPECT_EQ(record.writeSizes, (std::vector<std::size_t>{block, block, block, 1}));
  EXPECT_EQ(record.bytes.size(), 3 * block + 1);
  // The last "y" and the first "z" end the first buffer and the second "z" begins the next, so the
  // order holds across the boundary.
  EXPECT_EQ(record.bytes.substr(block - 2, 3), "yzz");
  EXPECT_TRUE(record.committed);
  EXPECT_FALSE(record.open) << "a closed writer lets its sink go";
}

// Room runs into the spare bytes behind the buffer; only more than those
// and the buffer's free bytes together writes the buffer out first.
TEST(PageWriterTest, GivesRoomInTheBufferWrittenOutFirstWhenItHasTooLittle) {
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  page.writeText(std::string(block - 10, 'x'));
  // Ten bytes are free, so this is the largest request that can be met without writing out.
  char* room = page.room(10 + OutputWriter::roomLimit);
  std::memcpy(room, "012345678", 9);
  // The writer learns how much was used from the end pointer: nine of the bytes asked for, which
  // leaves block - 1 in the buffer.
  page.wrote(room + 9);
  EXPECT_TRUE(record.writeSizes.empty()) << "the free bytes and the spare ones were enough";

  // With one byte free, this asks for one more than the free and spare bytes together.
  room = page.room(2 + OutputWriter::roomLimit);
  ASSERT_EQ(record.writeSizes, std::vector<std::size_t>{block - 1}) << "too little room: the buffer written out first";
  std::memcpy(room, "abc", 3);
  page.wrote(room + 3);
  page.writeText("d");
  page.close();
  EXPECT_EQ(record.bytes, std::string(block - 10, 'x') + "012345678abcd");
  EXPECT_EQ(errorOf([&] { page.room(1); }), badFileNameOrNumber) << "room in a closed writer";
}

// Markup put straight into the buffer may run past its end: the buffer is
// still written out whole, and what went past begins the next one.
TEST(PageWriterTest, BytesPutInItsRoomCountAsWrittenTexts) {
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  std::string expected;
  std::size_t piece = 0;
  while (record.writeSizes.size() < 3) {
    // The count runs from roomLimit down to roomLimit - 6, so the buffer's end falls at varying
    // points of a piece. The letters shift with each piece, so that bytes lost or put in the wrong
    // place show up in the comparison.
    const std::size_t count = OutputWriter::roomLimit - piece % 7;
    char* const out = page.room(count);
    for (std::size_t at = 0; at < count; ++at) out[at] = static_cast<char>('a' + (piece + at) % 26);
    expected.append(out, count);
    page.wrote(out + count);
    page.writeText("|");
    expected += '|';
    ++piece;
  }
  page.close();
  EXPECT_EQ(record.bytes, expected);
  // The last write is left out, since closing writes whatever remains and that may be less than a
  // block.
  for (std::size_t at = 0; at + 1 < record.writeSizes.size(); ++at) EXPECT_EQ(record.writeSizes[at], block);
  EXPECT_EQ(errorOf([&] { page.room(0); }), badFileNameOrNumber) << "a closed writer gives no room";
}

TEST(PageWriterTest, DestroyedWithoutCloseCommitsNothing) {
  SinkRecord record;
  {
    // The inner scope destroys the writer while the record lives on to be examined.
    OutputWriter page(std::make_unique<MemorySink>(record));
    page.writeLine("<HTML>");
  }
  EXPECT_FALSE(record.committed);
  EXPECT_FALSE(record.open);
  EXPECT_TRUE(record.bytes.empty()) << "the buffer is not written out either";
}

TEST(PageWriterTest, ClosedWriterRefusesWritesAndClosesOnce) {
  SinkRecord record;
  OutputWriter page(std::make_unique<MemorySink>(record));
  page.writeText("abc");
  page.close();
  // A second close must neither raise an error nor write again; the single entry in writeSizes
  // confirms the latter.
  page.close();
  EXPECT_EQ(errorOf([&] { page.writeText("d"); }), badFileNameOrNumber);
  EXPECT_EQ(record.bytes, "abc");
  EXPECT_EQ(record.writeSizes.size(), 1u);
}

TEST(PageWriterTest, SinkFailurePropagatesAndNothingIsCommitted) {
  struct Case {
    const char* label;
    SinkFailures failures;
    std::size_t bytesBeforeClose;
    bool failsWhileWriting;
    std::size_t bytesAccepted;
  };
  // The number in an InjectedFailure comes back as bytesAccepted: with 5 given and 10 bytes
  // waiting, five arrive before the error. Only block + 10 bytes fill the buffer and meet the
  // failure inside writeText; the ten-byte rows meet theirs in close.
  const std::vector<Case> cases = {
      {"disk full when a full buffer is written out", {InjectedFailure{100, diskFull}, {}}, block + 10, true, 100},
      {"disk full at closing", {InjectedFailure{5, diskFull}, {}}, 10, false, 5},
      {"access refused at closing", {InjectedFailure{0, pathFileAccessError}, {}}, 10, false, 0},
      {"commit refused", {{}, diskFull}, 10, false, 10},
  };
  for (const Case& c : cases) {
    SinkRecord record;
    OutputWriter page(std::make_unique<MemorySink>(record, c.failures));
    // Each row sets one of the two failures, so the committing one is read only where no writing
    // failure exists.
    const int expected = c.failures.writing ? c.failures.writing->errorNumber : *c.failures.committing;
    const int whileWriting = errorOf([&] { page.writeText(std::string(c.bytesBeforeClose, 'x')); });
    // A result of 0 from errorOf means that nothing was raised.
    EXPECT_EQ(whileWriting, c.failsWhileWriting ? expected : 0) << c.label;
    if (!c.failsWhileWriting) {
      EXPECT_EQ(errorOf([&] { page.close(); }), expected) << c.label;
    }
    EXPECT_FALSE(record.committed) << c.label;
    EXPECT_FALSE(record.open) << c.label << ": the failed sink is let go at once";
    EXPECT_EQ(record.bytes.size(), c.bytesAccepted) << c.label;
    // After a failure the writer behaves as a closed one: writing is refused, and close returns
    // quietly without trying the lost bytes again.
    EXPECT_EQ(errorOf([&] { page.writeText("more"); }), badFileNameOrNumber) << c.label;
    EXPECT_EQ(errorOf([&] { page.close(); }), 0) << c.label;
  }
}

// Bytes owed at a place already written are put in there before the buffer
// is written out, however that comes, and the file is still written a whole
// buffer at a time where it was before (not for room asked beyond what is
// left); let go before, nothing is put in.
TEST(PageWriterTest, WhatIsOwedIsPutInAtItsPlaceBeforeAWriteOut) {
  // Counts its settlings, so the test can tell one call from none or several. The page pointer
  // must stay valid for as long as the writer may call settle.
  struct Owing final : OutputWriter::Owed {
    OutputWriter* page = nullptr;
    std::size_t at = 0;
    std::string bytes;
    int settled = 0;
    void settle() override {
      ++settled;
      page->insert(at, bytes);
    }
  };
  const std::string owed(OutputWriter::insertLimit, '~');
  const std::size_t heldAt = block - 100;  // where the owed bytes go
  struct Case {
    const char* label;
    // A plain function pointer, so the lambdas below capture nothing and hand back what they wrote
    // through expectedTail.
    void (*writeOn)(OutputWriter&, std::string& expectedTail);  // after the place, up to a write-out or close
    bool released;
    bool wholeBuffers = true;
  };
  const Case cases[] = {
      {"a text that fills the buffer",
       [](OutputWriter& page, std::string& tail) {
         const std::string text(300, 't');
         page.writeText(text);
         tail = text;
       },
       false},
      {"room filled past the buffer's end to the spare bytes' end",
       [](OutputWriter& page, std::string& tail) {
         page.writeText("ab");
         char* const out = page.room(OutputWriter::roomLimit);
         std::memset(out, 'r', OutputWriter::roomLimit);
         page.wrote(out + OutputWriter::roomLimit);
         tail = "ab" + std::string(OutputWriter::roomLimit, 'r');
       },
       false},
      {"more room asked than is left",
       [](OutputWriter& page, std::string& tail) {
         // Of the 100 bytes behind the held place "after" has taken 5, so 95 are free. The request
         // goes beyond what is left, and the buffer goes out before it is full; hence this row
         // does not expect whole buffers.
         char* const out = page.room(2 * OutputWriter::roomLimit);
         std::memcpy(out, "new", 3);
         page.wrote(out + 3);
         tail = "new";
       },
       false, false},
      {"the writer closed", [](OutputWriter&, std::string& tail) { tail.clear(); }, false},
      {"let go first",
       [](OutputWriter& page, std::string& tail) {
         page.release();
         page.writeText(std::string(300, 't'));
         tail = std::string(300, 't');
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SinkRecord record;
    OutputWriter page(std::make_unique<MemorySink>(record));
    const std::string head(heldAt - 10, 'h');
    page.writeText(head);
    page.writeText("0123456789");
    Owing owing;
    owing.page = &page;
    // The place is taken between "9" and "after", although hold is called only later. The owed
    // bytes must therefore push aside text that is already in the buffer.
    owing.at = page.place();
    owing.bytes = owed;
    page.writeText("after");
    page.hold(owing);
    std::string tail;
    c.writeOn(page, tail);
    page.writeText("end");
    page.close();
    // One settling is expected even where a write-out is followed by close, since a debt once paid
    // must not be put in twice.
    EXPECT_EQ(owing.settled, c.released ? 0 : 1);
    const std::string expected = head + "0123456789" + (c.released ? "" : owed) + "after" + tail + "end";
    EXPECT_EQ(record.bytes, expected);
    if (!c.wholeBuffers) continue;
    for (std::size_t at = 0; at + 1 < record.writeSizes.size(); ++at) EXPECT_EQ(record.writeSizes[at], block);
  }
}

// Bytes owed at several places, put in together when the owner settles
// them itself: each at its own place, whatever their sizes (none, or all
// that may go in at once at the first place or the last), and a buffer they
// fill written out then, still a whole buffer at a time.
TEST(PageWriterTest, OwedAtSeveralPlacesIsPutInAtEachInOnePass) {
  struct Owing final : OutputWriter::Owed {
    OutputWriter* page = nullptr;
    std::vector<OutputWriter::Insertion> insertions;
    void settle() override { page->insert(insertions); }
  };
  const std::string most(OutputWriter::insertLimit - 3, 'M');
  struct Case {
    const char* label;
    std::size_t startAt;  // where the first of the pieces begins
    std::vector<std::string> owed;  // after each piece
  };
  // In the last row four pieces of 6 letters take 24 bytes and the owed texts 0 + 2 + 0 + 5 = 7,
  // so everything ends exactly at the block.
  const Case cases[] = {
      {"a few small ones", 10, {"~2", "", "~13", "~2"}},
      {"the most at the first place", 10, {most, "~2", "", "~3"}},
      {"the most at the last place", 10, {"~2", "~3", "", most}},
      {"filling the buffer", block - 40, {"~2", most, "~3", "~4"}},
      {"up to the buffer's end", block - 4 * 6 - 7, {"", "~2", "", "~4567"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SinkRecord record;
    OutputWriter page(std::make_unique<MemorySink>(record));
    page.writeText(std::string(c.startAt, 'h'));
    std::string expected(c.startAt, 'h');
    Owing owing;
    owing.page = &page;
    for (std::size_t piece = 0; piece < c.owed.size(); ++piece) {
      const std::string text = std::string("piece").append(std::to_string(piece));
      page.writeText(text);
      // Places are noted before anything is put in, so they leave owed bytes out of account: those
      // after "piece0" and "piece1" lie 6 apart, even with "~2" owed between them.
      owing.insertions.push_back({page.place(), c.owed[piece]});
      expected.append(text).append(c.owed[piece]);
    }
    // The pieces alone add 24 bytes and the latest start is block - 31, so no write-out has
    // happened yet and every noted place is still in the buffer.
    page.hold(owing);
    page.settleOwed();
    page.writeText("end");
    page.close();
    expected.append("end");
    EXPECT_EQ(record.bytes, expected);
    for (std::size_t at = 0; at + 1 < record.writeSizes.size(); ++at) EXPECT_EQ(record.writeSizes[at], block);
  }
}

}  // namespace
}  // namespace dirlume
