/*
 * Puts the whole message together when the error is made, so that what() only hands out a stored
 * string and cannot throw.
 */
#include "site/site_file.h"

#include <utility>

namespace dirlume {

SiteFileError::SiteFileError(std::string file, SourcePlace place, std::string message)
    : file(std::move(file)), line(place.line), column(place.column), message(std::move(message)) {
  // `this->` is needed: the parameters of the same names have been moved from.
  whole_ = this->file + ':' + std::to_string(line) + ':' + std::to_string(column) + ": " + this->message;
}

const char* SiteFileError::what() const noexcept { return whole_.c_str(); }

}  // namespace dirlume
