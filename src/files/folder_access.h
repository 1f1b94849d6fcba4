// A folder the program may not write in, told in words: which folder, and
// why (the running user's rights, or a file system mounted read-only).
#pragma once

#include <string>

#include "errors/file_errors.h"

namespace dirlume {

// Whether `failure` (an errno value) refuses the running user the folder
// rather than saying something of the file.
bool refusesTheFolder(int failure);

// "user bob may not write in /srv/www", or "/srv/www is on a read-only
// file system".
std::string folderRefusal(int failure, const std::string& folder);

// Raises the error of `failure` during `operation`, with the folder's
// refusal as its detail when `failure` refuses the folder.
[[noreturn]] void raiseFolderError(FileOperation operation, int failure, const std::string& folder);

}  // namespace dirlume
