// The keys of an unattended run: each line of the input is one answer,
// typed character by character and ended with Enter.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/keys.h"
#include "system/byte_stream.h"

namespace dirlume {

// The bytes of an open file descriptor that the reader does not own, such
// as standard input. A read error raises 57.
class DescriptorBytes : public ByteSource {
 public:
  explicit DescriptorBytes(int fd) : fd_(fd) {}
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// A valid UTF-8 sequence is read as its character, by the same rule as a
// typed key (keyOfCharacter): its code page 437 code, or nothing at all for a
// character without one; any other byte is a code of its own. Codes 32-126 and
// 128-255 but 253 (the superscript two, which the line
// editor ignores) are character keys, a tab is the Tab key, a line feed is
// Enter; every other byte (a CR before the LF among them) is dropped. A last
// line without a line feed still ends with Enter, unless nothing of it was
// typed (a trailing Ctrl-Z, a stray CR). When the input has ended, reading a
// key raises 62. Nothing is ever typed ahead, and there is nothing to pause
// for.
class StreamKeys : public KeySource {
 public:
  explicit StreamKeys(ByteSource& input) : input_(input) {}

  Key readKey() override;
  bool keyWaiting() override { return false; }
  void discardTypeahead() override {}
  void pause(std::chrono::milliseconds) override {}

 private:
  // The next byte, or -1 at the end of the input.
  int nextByte();
  // Hands back a byte, to be given again by nextByte (three at most).
  void giveBack(std::uint8_t byte);
  // The key of the UTF-8 character `lead` begins, read as the terminal's
  // keys are (keyOfCharacter); nothing, with every byte after `lead` handed
  // back, when the bytes form no character.
  std::optional<Key> utf8Key(int lead);

  ByteSource& input_;
  std::array<char, 4096> buffer_{};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool lineOpen_ = false;  // a key of the current line has been given
  // Bytes read after a lead byte that began no character, the last given
  // back on top.
  std::array<std::uint8_t, 3> givenBack_{};
  std::size_t givenBackCount_ = 0;
};

}  // namespace dirlume
