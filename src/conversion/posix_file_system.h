// The files of a run on a POSIX system. Names are taken as typed (in UTF-8
// when they are code page 437 text, see Settings), relative to the current
// directory, and every failure names the file it
// is about (RunError::subject). The page is written to a hidden
// temporary file next to it and renamed over it only on commit, so a failed
// run never loses an earlier page; the listing must be a regular file other
// than the page itself.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "conversion/file_system.h"
#include "errors/file_errors.h"

namespace dirlume {

class PosixFileSystem : public FileSystem {
 public:
  struct Settings {
    // The run writes one page and has succeeded once it is in place: from
    // just before the rename to the end of the process the ending signals
    // are held, so that a signal arriving meanwhile cannot report a failure
    // after the page was replaced. Otherwise they are held only across the
    // rename itself.
    bool commitSettlesTheRun = false;
    // Names are code page 437 text, as typed in the form (or piped to
    // it), and are turned into UTF-8 to be opened or created; the subject of
    // an error stays the name as typed. Otherwise names are taken as the
    // system gives them.
    bool namesInCodePage437 = false;
  };

  PosixFileSystem() = default;
  explicit PosixFileSystem(Settings settings) : settings_(settings) {}

  // Checks the name and the file it leads to (through symbolic links) at
  // once, then creates the temporary file. The sink commits by fsync, close,
  // rename and fsync of the directory; a sink destroyed without commit
  // removes its temporary file.
  std::unique_ptr<ByteSink> createPage(const std::string& name) override;
  // Opens a regular file for reading without ever blocking on a FIFO or a
  // device; refuses the file that the page created before would replace.
  std::unique_ptr<ByteSource> openListing(const std::string& name) override;

 private:
  // The name to give the system, once it is checked.
  std::string systemName(const std::string& name, FileOperation operation) const;
  // The work of the two above; they tag its failures with the name.
  std::unique_ptr<ByteSink> createPageNamed(const std::string& name);
  std::unique_ptr<ByteSource> openListingNamed(const std::string& name);

  struct FileIdentity {
    dev_t device;
    ino_t inode;
  };
  Settings settings_;
  // The existing file the last created page replaces, if there was one.
  std::optional<FileIdentity> replacedPage_;
};

}  // namespace dirlume
