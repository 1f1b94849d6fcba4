// Which number each kind of file failure raises, by operation.
#include "errors/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "errors/run_error.h"
#include "support/raised_error.h"

namespace dirlume {
namespace {

using enum FileOperation;

TEST(FileErrors, EachFailureGivesTheNumberOfItsKind) {
  struct Case {
    FileOperation operation;
    FileFailure failure;
    int number;
  };
  const Case cases[] = {
      // A missing file is 53 only for the listing; a missing directory is 76.
      {openListing, ENOENT, fileNotFound},
      {findDirectory, ENOENT, pathNotFound},
      {createOutput, ENOENT, pathNotFound},
      {openListing, ENOTDIR, pathNotFound},
      {findDirectory, EOVERFLOW, pathNotFound},
      // Refused access, for either file.
      {createOutput, EACCES, pathFileAccessError},
      {openListing, EPERM, pathFileAccessError},
      {createOutput, Refusal::readOnlyPage, pathFileAccessError},
      {openListing, Refusal::notRegularFile, pathFileAccessError},
      {openListing, Refusal::listingIsPage, pathFileAccessError},
      {createOutput, Refusal::untrustedLink, pathFileAccessError},
      {createOutput, Refusal::foreignLink, pathFileAccessError},
      {createOutput, Refusal::foreignFolder, pathFileAccessError},
      // Busy, locked, or a read-only file system.
      {createOutput, EROFS, permissionDenied},
      {commitPage, EBUSY, permissionDenied},
      {openListing, EWOULDBLOCK, permissionDenied},
      {openListing, Refusal::listingLocked, permissionDenied},
      // Bad names.
      {createOutput, ENAMETOOLONG, badFileName},
      {openListing, ELOOP, badFileName},
      {openListing, Refusal::controlByteInName, badFileName},
      {createOutput, Refusal::emptyName, badFileNameOrNumber},
      // A full disk while writing is 61; a directory without a free entry is 67.
      {writeOutput, ENOSPC, diskFull},
      {writeOutput, EFBIG, diskFull},
      {commitPage, EDQUOT, diskFull},
      {createOutput, ENOSPC, tooManyFiles},
      {openListing, EMFILE, tooManyFiles},
      // The disk itself failing.
      {readListing, EIO, deviceIoError},
      {commitPage, EIO, deviceIoError},
      // Anything else, by operation.
      {readListing, EINVAL, pathFileAccessError},
      {writeOutput, EINVAL, pathFileAccessError},
      {commitPage, EXDEV, pathFileAccessError},
      {createOutput, EINVAL, tooManyFiles},
      {openListing, ENXIO, fileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(c.operation) << ", failure index "
                                    << c.failure.index() << " value "
                                    << (c.failure.index() == 0 ? std::get<int>(c.failure)
                                                               : static_cast<int>(std::get<Refusal>(c.failure))));
    EXPECT_EQ(fileErrorNumber(c.operation, c.failure), c.number);
  }
}

TEST(FileErrors, RaiseCarriesTheNumberOfTheTable) {
  EXPECT_EQ(errorOf([] { raiseFileError(openListing, ENOENT); }), fileNotFound);
}

}  // namespace
}  // namespace dirlume
