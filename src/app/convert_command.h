// `dirlume convert`: one page from one listing, with the nine answers of the
// form given as options, and no screen at all.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

#include "app/command_line.h"
#include "files/file_system.h"
#include "render/page_settings.h"
#include "text/calendar_date.h"

namespace dirlume {

// The settings the form would make of the same answers: an empty border is
// the default width, and both numbers go through the form's number reader (raising 6 or 13,
// about the option that holds them).
PageSettings settingsOf(const ConvertOptions& options);

// Writes the page, dated by what `today` gives, and gives the exit status:
// 0, or the error number after one line on `errors`.
int runConvert(const ConvertOptions& options, FileSystem& files, const std::function<CalendarDate()>& today,
               std::ostream& errors);

}  // namespace dirlume
