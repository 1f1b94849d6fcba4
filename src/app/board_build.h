// A whole board from its site file: every area's page, converted in
// parallel and skipped when up to date, then the index page, with what the
// build remembers kept in the output folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
};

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
};

struct BuildReport {
  std::vector<AreaResult> areas;  // in the site's order
  // The board's own files written (the new-files page, the feed, site.json,
  // the index), in that order, and those that failed.
  std::vector<std::string> written;
  std::vector<AreaResult> boardFailures;
  bool feedWithoutAddress = false;  // a feed was asked for, but the site gives no base_url
  int searchFilesWritten = 0;        // files of the search's index written anew (not in `written`)
  bool stopped = false;
};

// The settings an area's page is written with.
PageSettings areaSettings(const Site& site, const SiteArea& area);

// Whether the area's page can stay as it is: unless forced, when the page
// is as the build left it and newer than both the listing and the site file.
bool areaIsUpToDate(const std::optional<AreaRecord>& record, const std::string& page,
                    const std::optional<FileTime>& pageTime, const std::optional<FileTime>& listingTime,
                    const std::optional<FileTime>& siteTime);

// Makes the site's output folder and takes its build lock, waiting while
// another build holds it; calls `waiting` once before such a wait. Raises
// the numbered error about the folder or the lock file.
std::unique_ptr<BuildLock> lockBoard(BoardFiles& files, const Site& site, const std::function<void()>& waiting);

// Runs the build. Raises the numbered error about the output folder when it
// cannot be made; every other failure is in the report.
BuildReport buildBoard(const BuildRequest& request);

// The exit status of a build: the error number of the first area that
// failed, in the site's order, then that of the board's own files; 0 when
// none did.
int buildExitStatus(const BuildReport& report);

}  // namespace dirlume
