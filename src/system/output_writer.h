// OutputWriter: the open page file. Every byte of the page goes through its
// 64 KiB buffer; the page replaces an earlier file of the same name only when
// the writer is closed.
//
// A write-out or commit that fails lets the sink go at once (the page is not
// committed) before its error propagates; the writer is closed from then on,
// and writing to a closed writer raises error 52. A writer destroyed without
// close() lets its sink go too, so an earlier page stays as it was.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "system/byte_stream.h"

namespace dirlume {

class OutputWriter {
 public:
  static constexpr std::size_t bufferSize = 64 * 1024;

  explicit OutputWriter(std::unique_ptr<ByteSink> sink);

  // The text, then CR LF.
  void writeLine(std::string_view text);
  // The text alone; the next write continues on the same line.
  void writeText(std::string_view text) {
    // Inline for the common case, so that fixed fragments are copied without a
    // call; a closed writer has no room (limit_ and used_ are 0).
    if (text.size() < limit_ - used_) {
      std::copy_n(text.data(), text.size(), buffer_.get() + used_);
      used_ += text.size();
    } else {
      writeFillingBuffers(text);
    }
  }
  // Straight into the buffer, for a caller that makes its bytes in place:
  // room(count) gives where the next byte goes, with at least `count` bytes
  // (at most bufferSize) free from there, and wrote(end) counts what was
  // put up to `end`. Behind the buffer stand roomLimit spare bytes, so that
  // what runs past its end needs no write-out first: wrote() then writes the
  // buffer out whole and the bytes past it begin the next. Only a count
  // beyond the buffer's free bytes and the spare ones writes it out before
  // giving room.
  static constexpr std::size_t roomLimit = 4 * 1024;
  char* room(std::size_t count) {
    // Less than bufferSize is used between writes, so up to roomLimit
    // always fits: for such a count known when compiled, the test goes.
    if (sink_ && (count <= roomLimit || count <= bufferSize + roomLimit - used_)) return buffer_.get() + used_;
    return roomAfterWriteOut();
  }
  void wrote(const char* end) {
    used_ = static_cast<std::size_t>(end - buffer_.get());
    if (used_ >= bufferSize) writeOutFull();
  }
  // How many bytes may still be put or written before the buffer is
  // written out: until then, what was put stays where room() gave it (room
  // of up to roomLimit never writes it out).
  std::size_t roomBeforeWriteOut() const { return bufferSize - used_; }

  // Bytes put in later among those already buffered, for a caller that
  // learns them only after writing on (a row's id decided a row behind):
  // place() is where the next byte goes; hold(owed) has `owed` told before
  // the buffer is next written out, and let go, so that it can insert()
  // what it still owes while every byte from its place is still here. It is
  // let go as well when it calls release() first. insert() puts at most
  // insertLimit bytes in at a place of the buffer, moving what follows; or
  // as many at several places, in the order of their places, in one pass.
  class Owed {
   public:
    virtual void settle() = 0;

   protected:
    ~Owed() = default;
  };
  static constexpr std::size_t insertLimit = 2 * 1024;
  struct Insertion {
    std::size_t at = 0;
    std::string_view bytes;
  };
  std::size_t place() const { return used_; }
  void hold(Owed& owed) { owed_ = &owed; }
  void release() { owed_ = nullptr; }
  // Has what is owed put in now, and writes the buffer out if that filled it.
  void settleOwed() {
    settle();
    if (used_ >= bufferSize && sink_) writeOutFull();
  }
  void insert(std::size_t at, std::string_view bytes);
  void insert(std::span<const Insertion> insertions);

  // Writes out the buffer and commits the sink, which makes the page the
  // file's new content. Nothing is appended. Does nothing once closed.
  void close();

 private:
  // Fills the buffer, writing it out each time it is full.
  void writeFillingBuffers(std::string_view text);
  // Writes out the buffer (whole, past its end kept), what is owed put in first.
  void writeOut();
  void writeAll();
  char* roomAfterWriteOut();
  // Writes out a full buffer and keeps what went past it.
  void writeOutFull();
  [[noreturn]] static void refuseClosed();
  // Has what is owed put in before a write-out.
  void settle() {
    if (owed_ != nullptr) std::exchange(owed_, nullptr)->settle();
  }

  std::unique_ptr<ByteSink> sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  Owed* owed_ = nullptr;
  std::size_t limit_;  // what writeText may fill: bufferSize, 0 once the sink is let go (or without one)
};

}  // namespace dirlume
