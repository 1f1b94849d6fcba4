// SHA256SUMS: the checksums of an area's downloads as sha256sum writes them,
// so that `sha256sum -c` in the files folder checks every file.
#pragma once

#include <string>
#include <vector>

#include "render/area_disk.h"

namespace dirlume {

// One line per file with a checksum, in the order given: the hex digits,
// two blanks and the name. A name with a line end or a backslash is written
// as sha256sum escapes it: the line starts with "\", and "\n" and "\\"
// stand for the two.
std::string sha256SumsText(const std::vector<DiskFile>& files);

}  // namespace dirlume
