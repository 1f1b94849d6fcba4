#include "console/stream_keys.h"

#include "console/key_table.h"
#include "errors/file_errors.h"
#include "errors/run_error.h"
#include "system/posix_io.h"
#include "text/cp437.h"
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

// The code of the UTF-8 character that `lead` begins, its bytes taken; or
// nothing, with every byte after `lead` handed back, when `lead` begins no
// character or the character has no code. The checks are those of the
// terminal's keys.
std::optional<std::uint8_t> StreamKeys::utf8Code(int lead) {
  if (utf8Length(static_cast<std::uint8_t>(lead)) == 0) return std::nullopt;
  Utf8Character character(static_cast<std::uint8_t>(lead));
  std::array<std::uint8_t, 3> taken{};
  int takenCount = 0;
  auto handBack = [&] {
    while (takenCount > 0) giveBack(taken[static_cast<std::size_t>(--takenCount)]);
    return std::nullopt;
  };
  while (character.wantsMore()) {
    int byte = nextByte();
    if (byte < 0) return handBack();
    if (!character.take(static_cast<std::uint8_t>(byte))) {
      giveBack(static_cast<std::uint8_t>(byte));
      return handBack();
    }
    taken[static_cast<std::size_t>(takenCount++)] = static_cast<std::uint8_t>(byte);
  }
  auto value = character.value();
  if (!value) return handBack();
  auto code = unicodeToCp437(*value);
  if (!code) return handBack();
  return code;
}

Key StreamKeys::readKey() {
  for (;;) {
    int byte = nextByte();
    if (byte >= 0x80) {
      // A character whose code is one of the control codes (a smiley, an
      // arrow) is dropped like the control byte itself.
      if (auto code = utf8Code(byte)) byte = *code;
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
