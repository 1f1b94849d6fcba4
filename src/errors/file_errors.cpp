#include "errors/file_errors.h"

#include <cerrno>
#include <optional>

#include "errors/run_error.h"

namespace dirlume {
namespace {

struct Row {
  std::optional<FileOperation> operation;  // empty: during any operation
  std::optional<FileFailure> failure;      // empty: any failure not listed above the row
  ErrorNumber number;
};

constexpr std::optional<FileOperation> anyOperation;
constexpr std::optional<FileFailure> otherFailure;

using enum FileOperation;

// Searched from the top; the first row that fits gives the number.
constexpr Row fileErrorTable[] = {
    // The devices: whatever goes wrong.
    {setUpTerminal, otherFailure, deviceUnavailable},  // not a terminal, or its modes cannot be set
    {readKeyboard, otherFailure, deviceIoError},        // hung up, closed or failed
    {writeScreen, otherFailure, deviceIoError},
    {readStandardInput, otherFailure, deviceIoError},

    // The name itself.
    {anyOperation, Refusal::emptyName, badFileNameOrNumber},
    {anyOperation, Refusal::controlByteInName, badFileName},
    {anyOperation, Refusal::nameTooLong, badFileName},
    {anyOperation, ENAMETOOLONG, badFileName},  // the path or one of its parts is too long
    {anyOperation, ELOOP, badFileName},         // symbolic links that lead round in a circle

    // The path to the file.
    {anyOperation, ENOTDIR, pathNotFound},       // a file where a directory of the path should be
    {findDirectory, ENOENT, pathNotFound},       // a directory of the path does not exist
    {createOutput, ENOENT, pathNotFound},          // the page's directory went away before creation
    {findDirectory, otherFailure, pathNotFound},  // the directory cannot be looked up at all

    // Access to the file.
    {anyOperation, EACCES, pathFileAccessError},  // refused by permissions
    {anyOperation, EPERM, pathFileAccessError},   // refused by attributes or ownership
    {anyOperation, EISDIR, pathFileAccessError},
    {anyOperation, Refusal::directory, pathFileAccessError},
    {anyOperation, Refusal::notRegularFile, pathFileAccessError},
    {anyOperation, Refusal::readOnlyPage, pathFileAccessError},
    {anyOperation, Refusal::listingIsPage, pathFileAccessError},
    {anyOperation, Refusal::untrustedLink, pathFileAccessError},
    {anyOperation, Refusal::foreignLink, pathFileAccessError},
    {anyOperation, Refusal::foreignFolder, pathFileAccessError},

    // Sharing: a file that is busy, locked or on a file system that cannot be written.
    {anyOperation, EROFS, permissionDenied},
    {anyOperation, ETXTBSY, permissionDenied},  // a program being run
    {anyOperation, EBUSY, permissionDenied},
    {anyOperation, EAGAIN, permissionDenied},  // a lease or mandatory lock held by another process
#if EWOULDBLOCK != EAGAIN
    {anyOperation, EWOULDBLOCK, permissionDenied},
#endif
    {anyOperation, Refusal::listingLocked, permissionDenied},

    // Resources of the system.
    {anyOperation, EMFILE, tooManyFiles},  // no free descriptor in the process
    {anyOperation, ENFILE, tooManyFiles},  // no free descriptor in the system
    {anyOperation, EIO, deviceIoError},    // the disk failed

    // A full disk while the page's bytes go out.
    {writeOutput, ENOSPC, diskFull},
    {writeOutput, EDQUOT, diskFull},
    {writeOutput, EFBIG, diskFull},
    {commitPage, ENOSPC, diskFull},
    {commitPage, EDQUOT, diskFull},
    {commitPage, EFBIG, diskFull},

    // Everything else, by operation.
    {createOutput, otherFailure, tooManyFiles},  // the page cannot be created, a full directory included
    {writeOutput, otherFailure, pathFileAccessError},
    {commitPage, otherFailure, pathFileAccessError},
    {openListing, otherFailure, fileNotFound},  // most often: no listing of that name
    {readListing, otherFailure, pathFileAccessError},
    {startProgram, otherFailure, fileNotFound},  // most often: not installed where it belongs
};

bool fits(const Row& row, FileOperation operation, const FileFailure& failure) {
  return (!row.operation || *row.operation == operation) && (!row.failure || *row.failure == failure);
}

}  // namespace

int fileErrorNumber(FileOperation operation, FileFailure failure) {
  for (const Row& row : fileErrorTable) {
    if (fits(row, operation, failure)) return row.number;
  }
  // Every operation has an "everything else" row above.
  return pathFileAccessError;
}

void raiseFileError(FileOperation operation, FileFailure failure) {
  raiseError(fileErrorNumber(operation, failure));
}

}  // namespace dirlume
