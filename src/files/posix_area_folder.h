// The files folders of a board on a POSIX disk: read through a descriptor of
// the folder, so that every entry is looked at where it is, and a symbolic
// link is followed only to a regular file inside the same folder.
#pragma once

#include "files/area_folder.h"

namespace dirlume {

class PosixAreaFolders final : public AreaFolders {
 public:
  FolderContents contents(const std::string& folder) override;
  std::optional<std::string> sha256(const std::string& folder, const FolderFile& file) override;
  std::optional<ArchiveContents> archive(const std::string& folder, const FolderFile& file) override;
};

}  // namespace dirlume
