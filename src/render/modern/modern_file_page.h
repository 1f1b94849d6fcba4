// The modern page of one download of an area with a files folder,
// AREA/NAME.html: its name, size, date and description, the FILE_ID.DIZ as
// a BBS shows it, the archive's members, the SHA-256, the download link and
// a link back to its row on the area's page.
#pragma once

#include <string>
#include <string_view>

#include "render/area_disk.h"
#include "render/file_record.h"
#include "render/page_settings.h"
#include "system/output_writer.h"

namespace dirlume {

// Whether a download gets a page of its own: one with a name on disk that
// a file of the output folder may be called by (no control byte).
bool hasFilePage(std::string_view diskName);

// The file page's name in the output folder, "AREA/NAME.html", and its
// address from the area's page, the name percent-encoded as a segment.
std::string filePageName(std::string_view area, std::string_view diskName);
std::string filePageAddress(std::string_view area, std::string_view diskName);

// The page of `file` (as the JSON list tells of it) found in the folder as
// `disk`, of the area `settings` makes; it links back to the file's row by
// the row's id (`file.anchor`).
void writeModernFilePage(OutputWriter& page, const PageSettings& settings, const FileRecord& file,
                         const DiskFile& disk);

}  // namespace dirlume
