// Bytes written to an open file descriptor that the writer does not own,
// such as standard output.
#pragma once

#include "console/terminal.h"

namespace dirlume {

// Writes every byte of `bytes` to `fd`, waiting while it is not ready;
// raises error 57 when it refuses them.
void writeToDescriptor(int fd, std::string_view bytes);

class DescriptorOutput final : public TerminalOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { writeToDescriptor(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace dirlume
