// A whole board from its site file: every area's page, converted in
// parallel and skipped when up to date, then the index page, with what the
// build remembers kept in the output folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "files/area_folder.h"
#include "files/board_files.h"
#include "app/build_state.h"
#include "listing/listing_summary.h"
#include "listing/reading_report.h"
#include "render/page_settings.h"
#include "site/site_file.h"
#include "text/calendar_date.h"

namespace dirlume {

// What became of one area.
enum class AreaOutcome { written, skipped, failed, stopped };

struct AreaResult {
  AreaOutcome outcome = AreaOutcome::stopped;
  int errorNumber = 0;   // after a failure
  std::string subject;   // what the failure is about, when known
  std::optional<ReadingReport> reading = {};  // what the reading of a written area found
  std::string detail = {};  // what went wrong in words, when more is known than the number says
  std::vector<SkippedEntry> skipped = {};     // entries of its files folder that are no downloads
};

// The failure of an area whose listing changed each time it was read.
inline constexpr std::string_view listingChangedText = "changed while it was read";

// What a build is told while it runs, for the progress line. Called from the
// threads that convert, so it must be cheap and thread-safe.
struct BuildProgress {
  std::atomic<int> areasDone{0};
  std::atomic<int> areasToConvert{0};
  std::atomic<std::int64_t> bytesRead{0};
  std::atomic<int> convertingArea{-1};  // index into the site's areas
};

struct BuildRequest {
  const Site& site;
  BoardFiles& files;
  CalendarDate today;  // the day of the run, which the new-files window ends with
  unsigned jobs = 1;
  bool force = false;
  // Set from outside to stop the build as soon as it can: each page then is
  // the old one or the new one, complete.
  const std::atomic<bool>* stop = nullptr;
  BuildProgress* progress = nullptr;
  // Areas (by name) converted even when their page looks up to date: those
  // whose listing changed while the last build read it.
  const std::set<std::string>* forcedAreas = nullptr;
  // The areas' files folders; none: every area is built from its listing
  // alone, as one without a folder is.
  AreaFolders* folders = nullptr;
};

struct BuildReport {
  std::vector<AreaResult> areas;  // in the site's order
  // The board's own files written (the new-files page, the feed, site.json,
  // the index), in that order, and those that failed.
  std::vector<std::string> written;
  std::vector<AreaResult> boardFailures;
  bool feedWithoutAddress = false;  // a feed was asked for, but the site gives no base_url
  // Why the state of the last build was not used, when it was not.
  StateProblem stateProblem = StateProblem::none;
  int searchFilesWritten = 0;        // files of the search's index written anew (not in `written`)
  bool stopped = false;
};

// The checksums of an area's downloads in the output folder, named there:
// NAME/SHA256SUMS.
inline std::string areaSumsName(const std::string& area) { return area + "/SHA256SUMS"; }

// The settings an area's page is written with.
PageSettings areaSettings(const Site& site, const SiteArea& area);

// What the outputs are told of an area's files folder.
AreaDisk areaDisk(const FolderContents& contents, UnlistedFiles unlisted);

// Whether the area's page can stay as it is on the build day `today`:
// unless forced, when the page is as the build left it and newer than both
// the listing and the site file, the listing is the very one the page was
// made from (its device, inode, size and time), and what the build kept of
// the area's files is enough for that day's new-files page.
bool areaIsUpToDate(const std::optional<AreaRecord>& record, const std::string& page, const CalendarDate& today,
                    const std::optional<FileTime>& pageTime, const std::optional<FileTime>& listingTime,
                    const std::optional<FileTime>& siteTime);
// The newest time of a files folder: of the folder itself and of each of
// its downloads, which a page must be newer than to stay.
std::int64_t newestChange(const FolderContents& contents);

// Every file a build of the site may write in its output folder, named
// inside that folder: the areas' pages and lists, the state file, the
// new-files page, the feed, site.json and the index page.
std::vector<std::string> boardOutputNames(const Site& site);

// Makes the site's output folder and takes its build lock, waiting as
// `wait` says while another build holds it; nothing when the wait's limit
// has passed. Raises the numbered error about the folder or the lock file,
// and 75 before anything is written when the folder, or a symbolic link on
// the way to it or to any file the build may replace there, belongs to
// another user than the running one and root.
std::unique_ptr<BuildLock> lockBoard(BoardFiles& files, const Site& site, const LockWait& wait);

// Runs the build, after removing the hidden files that a killed build of
// the same outputs left. Raises the numbered error about the output folder
// when it cannot be made; every other failure is in the report.
BuildReport buildBoard(const BuildRequest& request);

// The exit status of a build: the error number of the first area that
// failed, in the site's order, then that of the board's own files; 0 when
// none did.
int buildExitStatus(const BuildReport& report);

}  // namespace dirlume
