#include "system/output_writer.h"

#include <algorithm>
#include <utility>

#include "errors/run_error.h"

namespace dirlume {

OutputWriter::OutputWriter(std::unique_ptr<ByteSink> sink)
    // Room past the end for what is put straight in (room) before it is written out.
    : sink_(std::move(sink)),
      buffer_(std::make_unique_for_overwrite<char[]>(bufferSize + roomLimit + insertLimit)),
      limit_(sink_ ? bufferSize : 0) {}

void OutputWriter::writeLine(std::string_view text) {
  writeText(text);
  writeText("\r\n");
}

void OutputWriter::refuseClosed() { raiseError(badFileNameOrNumber); }

void OutputWriter::writeFillingBuffers(std::string_view text) {
  if (!sink_) refuseClosed();
  while (!text.empty()) {
    std::size_t count = std::min(bufferSize - used_, text.size());
    std::copy_n(text.data(), count, buffer_.get() + used_);
    used_ += count;
    text.remove_prefix(count);
    if (used_ == bufferSize) writeOut();
  }
}

char* OutputWriter::roomAfterWriteOut() {
  if (!sink_) raiseError(badFileNameOrNumber);
  writeOut();
  return buffer_.get() + used_;
}

void OutputWriter::close() {
  if (!sink_) return;
  settle();
  writeAll();
  // Taken out first so that a failing commit lets the sink go as well.
  std::unique_ptr<ByteSink> sink = std::move(sink_);
  limit_ = 0;
  sink->commit();
}

void OutputWriter::insert(std::size_t at, std::string_view bytes) {
  char* const place = buffer_.get() + at;
  std::copy_backward(place, buffer_.get() + used_, buffer_.get() + used_ + bytes.size());
  std::copy_n(bytes.data(), bytes.size(), place);
  used_ += bytes.size();
}

// From the last place back, each stretch moved once by all that goes in
// before it.
void OutputWriter::insert(std::span<const Insertion> insertions) {
  std::size_t shift = 0;
  for (const Insertion& insertion : insertions) shift += insertion.bytes.size();
  char* const buffer = buffer_.get();
  std::size_t end = used_;
  used_ += shift;
  for (auto insertion = insertions.rbegin(); insertion != insertions.rend() && shift != 0; ++insertion) {
    std::copy_backward(buffer + insertion->at, buffer + end, buffer + end + shift);
    shift -= insertion->bytes.size();
    std::copy_n(insertion->bytes.data(), insertion->bytes.size(), buffer + insertion->at + shift);
    end = insertion->at;
  }
}

// The file is written a whole buffer at a time: what an insert put past
// the buffer's end begins the next.
void OutputWriter::writeOut() {
  settle();
  if (used_ > bufferSize) {
    writeOutFull();
  } else {
    writeAll();
  }
}

void OutputWriter::writeOutFull() {
  settle();
  const std::size_t past = used_ - bufferSize;
  used_ = bufferSize;
  writeAll();
  std::copy_n(buffer_.get() + bufferSize, past, buffer_.get());
  used_ = past;
}

void OutputWriter::writeAll() {
  std::size_t count = std::exchange(used_, 0);
  if (count == 0) return;
  try {
    sink_->write(buffer_.get(), count);
  } catch (...) {
    sink_.reset();
    limit_ = 0;
    throw;
  }
}

}  // namespace dirlume
