/*
 * Passes bytes on to a descriptor and turns a failed write into a screen-writing error.
 */
#include "console/descriptor_output.h"

#include "errors/file_errors.h"
#include "system/posix_io.h"

namespace dirlume {

void writeToDescriptor(int fd, std::string_view bytes) {
  if (int failure = writeAll(fd, bytes)) raiseFileError(FileOperation::writeScreen, failure);
}

}  // namespace dirlume
