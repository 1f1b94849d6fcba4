// The one mapping from a failed system operation onto the program's error
// number: what was being done (to a file, the terminal or standard input),
// and what went wrong (the errno of a system call, or a refusal the file
// layer makes itself after looking at a name or a file).
#pragma once

#include <variant>

namespace dirlume {

// What the program was doing when it failed.
enum class FileOperation {
  setUpTerminal,      // reading and changing the terminal's modes
  readKeyboard,       // waiting for and reading the terminal's bytes
  writeScreen,        // writing to the terminal or to standard output
  readStandardInput,  // reading the answers of an unattended run
  findDirectory,  // looking up the directory a file lies in
  createOutput,     // examining the page's target and creating its temporary file
  writeOutput,      // writing the page's bytes to the temporary file
  commitPage,     // fsync, close, rename over the page, fsync of the directory
  openListing,    // opening and examining the listing
  readListing,    // reading the listing's bytes
  startProgram,   // running a program of DIRLUME's own (the preview server)
};

// The file layer's own reasons to refuse a name or a file.
enum class Refusal {
  emptyName,          // no name at all
  controlByteInName,  // a byte below 32 in the name
  nameTooLong,        // longer than a path may be
  directory,          // a directory where a file is expected
  notRegularFile,     // a device, FIFO or socket where a file is expected
  readOnlyPage,       // an existing page without any write permission bit
  listingIsPage,      // the listing is the very file the page replaces
  listingLocked,      // another process holds a write lock on the listing
  untrustedLink,      // a symbolic link another user planted in a shared sticky folder
  foreignLink,        // a symbolic link of another user than the running one and root
  foreignFolder,      // an output folder of another user than the running one and root
};

// An errno value, or one of the refusals above.
using FileFailure = std::variant<int, Refusal>;

// The error number of `failure` during `operation`.
int fileErrorNumber(FileOperation operation, FileFailure failure);

// Raises the RunError of `failure` during `operation`.
[[noreturn]] void raiseFileError(FileOperation operation, FileFailure failure);

}  // namespace dirlume
