// The file a request asks for: the path of a request's target, decoded and
// checked so that it can only name a file inside the served folder. Pure:
// the disk is looked at by the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dirlume {

struct TargetPath {
  // The names of the path joined by "/", relative to the served folder;
  // empty for the folder itself.
  std::string relative;
  // Whether the target ends in "/": a folder, whose index page is meant.
  bool folder = false;
};

// The path of `target` (the request line's target as sent, with its query
// left out), or nothing when it must not be served: not beginning with "/",
// a bad or encoded "%" escape of "/" or "\", a backslash, a control byte,
// an empty name ("//"), or any name that begins with "." (which
// takes in "." and ".." however they are written, and the hidden files of
// the build).
std::optional<TargetPath> targetPath(std::string_view target);

// The path part of `target`, as sent: up to its first "?" or "#".
std::string_view targetPathPart(std::string_view target);

}  // namespace dirlume
