// What `dirlume serve` answers a request with: a file of the output folder
// (its index page for a folder), never one outside it, with its type, and
// the reload script added to each HTML page; or the build's version.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "http/http_server.h"

namespace dirlume {

struct ServedFolder {
  std::filesystem::path root;  // the output folder
  std::string index;           // served for a folder
  std::string feed;            // sent as an Atom feed; may be empty
  std::uint64_t version = 0;   // of the build, counted up after each rebuild
};

// The answer to a GET or HEAD of `target` (as sent): 404 for what the
// target may not name (see targetPath), for a file that is not there or
// that a symbolic link takes outside the folder, and for a folder without
// its index page.
HttpReply answerFrom(const ServedFolder& folder, std::string_view target);

}  // namespace dirlume
