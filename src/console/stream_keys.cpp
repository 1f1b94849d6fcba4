#include "console/stream_keys.h"

#include "console/key_decoder.h"
#include "console/key_table.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "system/posix_io.h"
#include "text/utf8.h"

namespace dirlume {

std::size_t DescriptorBytes::read(char* buffer, std::size_t size) {
  ReadResult result = readSome(fd_, buffer, size);
  if (result.error != 0) raiseFileError(FileOperation::readStandardInput, result.error);
  return result.count;
}

int StreamKeys::nextByte() {
  if (givenBackCount_ > 0) return givenBack_[--givenBackCount_];
  if (start_ == end_) {
    if (ended_) return -1;
    start_ = 0;
    end_ = input_.read(buffer_.data(), buffer_.size());
    if (end_ == 0) {
      ended_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[start_++]);
}

void StreamKeys::giveBack(std::uint8_t byte) { givenBack_[givenBackCount_++] = byte; }

std::optional<Key> StreamKeys::utf8Key(int lead) {
  const ArrivedCharacter arrived = readArrivingCharacter(
      static_cast<std::uint8_t>(lead), [&] { return nextByte(); }, [&](std::uint8_t byte) { giveBack(byte); });
  if (arrived.character) return keyOfCharacter(*arrived.character);
  // The lead is a code of its own, and so is each byte after it.
  for (std::size_t at = arrived.takenCount; at > 0; --at) giveBack(arrived.taken[at - 1]);
  return std::nullopt;
}

Key StreamKeys::readKey() {
  for (;;) {
    int byte = nextByte();
    if (byte >= 0x80) {
      // A character is the key it would be typed as: a code that types
      // opens the line, anything else (a character without a code, or one
      // whose code edits the line or is ignored) is dropped whole.
      if (const std::optional<Key> key = utf8Key(byte)) {
        if (key->kind != KeyKind::code || !typesCharacter(key->code)) continue;
        lineOpen_ = true;
        return *key;
      }
    }
    if (byte < 0) {
      if (!lineOpen_) raiseError(inputPastEnd);
      lineOpen_ = false;
      return characterKey(enterCode);
    }
    if (byte == '\n') {
      lineOpen_ = false;
      return characterKey(enterCode);
    }
    // DEL is a control byte here, not the character of code 127; a code the
    // editor ignores is no typed key, so it opens no line.
    auto code = static_cast<std::uint8_t>(byte);
    bool typed = code == tabCode || (code >= firstPrintableCode && code != delCode && typesCharacter(code));
    if (typed) {
      lineOpen_ = true;
      return characterKey(code);
    }
  }
}

}  // namespace dirlume
