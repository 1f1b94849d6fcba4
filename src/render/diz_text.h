// The description an upload carries inside it (FILE_ID.DIZ, DESC.SDI) as
// the outputs show it: its lines, read in the area's charset, ended at a
// Ctrl-Z as a BBS ends a text there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/charsets.h"

namespace dirlume {

// The lines of the description as listing text (its @X codes and escape
// sequences kept, for a page to show in colour), without their line ends
// and without the empty lines at its end.
std::vector<std::string_view> dizLines(std::string_view bytes);

// The same lines as plain UTF-8 text, colour codes taken out, trailing
// blanks trimmed: for the JSON lists.
std::vector<std::string> plainDizLines(std::string_view bytes, Charset charset);

}  // namespace dirlume
