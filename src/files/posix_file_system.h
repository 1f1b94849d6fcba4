// The files of a run on a POSIX system. Names are taken as typed (in UTF-8
// when they are code page 437 text, see Settings), relative to the current
// directory, and every failure names the file it
// is about (RunError::subject). The page is written to a temporary file in
// its directory, unnamed where the file system allows (so that nothing of it
// stays however the process ends) and hidden beside the page elsewhere, and
// it takes the page's place only on commit, so a failed run never loses an
// earlier page; the listing must be a regular file other than the page
// itself. A file system given a handover hands each complete page to it,
// its write-back started, to be synced and renamed there (the directory is
// then synced by whoever takes it, syncFolderEntries). A file system given a
// remover of old files leaves the freeing of each replaced file's blocks to
// it (old_file_removal.h).
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/file_system.h"
#include "files/pending_output.h"
#include "errors/file_errors.h"

namespace dirlume {

class OldFileRemoval;

// Makes the renames in `folder` durable (fsync of the folder). A folder that
// cannot be opened for reading, or a file system that cannot sync one, is
// left as it is. Raises the numbered error of a failed sync.
void syncFolderEntries(const std::string& folder);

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
    // The page is written into an unnamed file of its directory, which gets
    // a name only once it is complete and synced, where the file system has
    // such files; otherwise (and always when this is false) under a hidden
    // name beside the page.
    bool unnamedTemporaries = true;
    // An output takes the place of whatever has its name. Otherwise it is
    // only ever created: a name that is there already as anything at all
    // (a symbolic link too, even one that leads nowhere) is refused when the
    // output is created, and so is one that comes into being before commit,
    // which then keeps what it is. Neither follows a link.
    bool replaceExisting = true;
    // A symbolic link on the way to an output, from the root down, is
    // followed only when it belongs to the running user or root, wherever it
    // is; otherwise (as the kernel's fs.protected_symlinks has it) only a
    // link in a sticky folder that everyone may write to is held to that,
    // its folder's owner counting as well.
    bool foreignLinksRefused = false;
  };

  PosixFileSystem() = default;
  // With `oldFiles`, a page that replaces a file keeps the old one under a
  // hidden name across the rename, and that name is removed there.
  explicit PosixFileSystem(Settings settings, OutputHandover handover = {}, OldFileRemoval* oldFiles = nullptr)
      : settings_(settings), handover_(std::move(handover)), oldFiles_(oldFiles) {}

  // Checks the name and the file it leads to (through symbolic links) at
  // once, then creates the temporary file. The sink commits by fsync, then
  // for an unnamed file a link (as the page itself when there is none, else
  // under a hidden name), then close, rename over the page and fsync of the
  // directory; a sink destroyed without commit removes its temporary file.
  std::unique_ptr<ByteSink> createOutput(const std::string& name) override;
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
  OutputHandover handover_;
  OldFileRemoval* oldFiles_ = nullptr;
  // The existing file the last created page replaces, if there was one.
  std::optional<FileIdentity> replacedPage_;
};

}  // namespace dirlume
