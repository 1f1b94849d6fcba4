#include "app/board_build.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <thread>
#include <utility>

#include "app/listing_job.h"
#include "render/feed/atom_feed.h"
#include "render/json/list_names.h"
#include "render/json/listing_json.h"
#include "render/new_files.h"
#include "render/outputs.h"
#include "render/page_defaults.h"
#include "render/search/search_index.h"
#include "render/search/search_page.h"
#include "render/search/search_source.h"
#include "system/output_writer.h"
#include "errors/run_error.h"
#include "text/numbers.h"

namespace dirlume {
namespace {

// Thrown inside a page job when the build is to stop; the job's page file
// goes with the unwinding, and the earlier page stays.
struct BuildStopped {};

bool stopRequested(const BuildRequest& request) {
  return request.stop != nullptr && request.stop->load(std::memory_order_relaxed);
}

// A listing whose reads count into the progress and stop the job when the
// build is to stop.
class WatchedSource final : public ByteSource {
 public:
  WatchedSource(std::unique_ptr<ByteSource> source, const BuildRequest& request)
      : source_(std::move(source)), request_(request) {}

  std::size_t read(char* buffer, std::size_t size) override {
    if (stopRequested(request_)) throw BuildStopped{};
    const std::size_t count = source_->read(buffer, size);
    if (request_.progress != nullptr) request_.progress->bytesRead.fetch_add(static_cast<std::int64_t>(count));
    return count;
  }

 private:
  std::unique_ptr<ByteSource> source_;
  const BuildRequest& request_;
};

class WatchedFiles final : public FileSystem {
 public:
  WatchedFiles(std::unique_ptr<FileSystem> files, const BuildRequest& request)
      : files_(std::move(files)), request_(request) {}
  std::unique_ptr<ByteSink> createOutput(const std::string& name) override { return files_->createOutput(name); }
  std::unique_ptr<ByteSource> openListing(const std::string& name) override {
    return std::make_unique<WatchedSource>(files_->openListing(name), request_);
  }

 private:
  std::unique_ptr<FileSystem> files_;
  const BuildRequest& request_;
};

std::string pathIn(const Site& site, const std::string& name) { return (site.output / name).string(); }

// Keeps the files dated from the start of the new-files window on: those a
// later build's new-files page and feed may show.
class RecentFiles final : public FileListener {
 public:
  RecentFiles(const CalendarDate& built, int newDays) : built_(built), newDays_(newDays) {}
  void file(const FileRecord& file) override {
    if (isRecentFile(file.date, built_, newDays_)) recent_.push_back(file);
  }
  std::vector<FileRecord> take() { return std::move(recent_); }

 private:
  CalendarDate built_;
  int newDays_;
  std::vector<FileRecord> recent_;
};

struct AreaJob {
  std::size_t area = 0;
  AreaResult result;
  std::optional<AreaRecord> record;  // after the page was written
};

void convertArea(const BuildRequest& request, AreaJob& job) {
  const Site& site = request.site;
  const SiteArea& area = site.areas[job.area];
  if (stopRequested(request)) return;
  if (request.progress != nullptr) request.progress->convertingArea.store(static_cast<int>(job.area));
  try {
    runNumbered([&] {
      WatchedFiles files(request.files.jobFiles(), request);
      const PageSettings settings = areaSettings(site, area);
      std::vector<OutputFile> outputs = {{settings.format, settings.outputFile}};
      if (site.json) outputs.push_back({OutputFormat::json, pathIn(site, areaListName(area.name))});
      if (boardHasSearch(site)) outputs.push_back({OutputFormat::search, pathIn(site, searchSourceName(area.name))});
      RecentFiles recent(request.today, site.newDays);
      ReadingReport reading;
      const ListingSummary summary = writeOutputs(settings, files, request.today, outputs, &recent, &reading);
      job.result.outcome = AreaOutcome::written;
      job.result.reading = reading;
      const std::optional<FileTime> written = request.files.fileTime(settings.outputFile);
      job.record = AreaRecord{area.page, summary,
                              written ? PageStamp{written->size, written->modifiedNanoseconds} : PageStamp{},
                              recent.take()};
    });
  } catch (const BuildStopped&) {
    job.result.outcome = AreaOutcome::stopped;
  } catch (const RunError& error) {
    job.result = {AreaOutcome::failed, error.number(), std::string(error.subject())};
  }
  if (request.progress != nullptr) request.progress->areasDone.fetch_add(1);
}

// Converts the jobs, `request.jobs` at a time.
void convertAreas(const BuildRequest& request, std::vector<AreaJob>& jobs) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t at = next.fetch_add(1); at < jobs.size(); at = next.fetch_add(1)) convertArea(request, jobs[at]);
  };
  const std::size_t threads = std::min<std::size_t>(std::max(request.jobs, 1u), jobs.size());
  if (threads <= 1) {
    work();
    return;
  }
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers.emplace_back(work);
}

// Writes `bytes` as the whole new content of `name`, in place of the old.
void writeWhole(FileSystem& files, const std::string& name, std::string_view bytes) {
  OutputWriter file(files.createOutput(name));
  file.writeText(bytes);
  file.close();
}

std::optional<AreaResult> failureOf(const std::function<void()>& action) {
  try {
    runNumbered(action);
  } catch (const RunError& error) {
    return AreaResult{AreaOutcome::failed, error.number(), std::string(error.subject())};
  }
  return std::nullopt;
}

// An area that has never been converted has no page to link to yet.
std::vector<IndexRow> indexRows(const Site& site, const BuildState& state) {
  std::vector<IndexRow> rows;
  for (const SiteArea& area : site.areas) {
    IndexRow row{area.title, {}, area.description, std::nullopt};
    if (auto record = state.areas.find(area.name); record != state.areas.end() && record->second.page == area.page) {
      row.page = area.page;
      row.summary = record->second.summary;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every area's files that are new at `built`, newest first.
std::vector<NewFile> newFilesOf(const Site& site, const BuildState& state, const CalendarDate& built) {
  std::vector<NewFile> files;
  for (const SiteArea& area : site.areas) {
    const auto record = state.areas.find(area.name);
    if (record == state.areas.end()) continue;
    for (const FileRecord& file : record->second.recent) {
      if (isNewFile(file.date, built, site.newDays)) files.push_back({area.name, area.title, area.page, file});
    }
  }
  sortNewestFirst(files);
  return files;
}

// site.json: the areas with their counts and their own lists.
std::string siteJsonOf(const Site& site, const BuildState& state, const CalendarDate& built) {
  std::vector<SiteJsonArea> areas;
  for (const SiteArea& area : site.areas) {
    SiteJsonArea entry{{area.name, area.title, area.page}, areaListName(area.name), area.description, std::nullopt};
    if (auto record = state.areas.find(area.name); record != state.areas.end()) entry.summary = record->second.summary;
    areas.push_back(std::move(entry));
  }
  return siteJson(site.title, built, areas);
}

// Writes one of the board's own files through `write`; a failure is kept
// in the report, named after the file.
void writeBoardFile(BuildReport& report, FileSystem& files, const std::string& path,
                    const std::function<void(OutputWriter&)>& write) {
  if (auto failure = failureOf([&] {
        OutputWriter page(files.createOutput(path));
        write(page);
        page.close();
      })) {
    if (failure->subject.empty()) failure->subject = path;
    report.boardFailures.push_back(*failure);
  } else {
    report.written.push_back(path);
  }
}

// The search's index from every area's search file, as the area was last
// converted (an area never converted, or whose file is lost, is left out);
// each file of it written only when it differs from the one there.
void writeSearchIndex(BuildReport& report, BoardFiles& disk, FileSystem& files, const Site& site,
                      const BuildState& state) {
  std::vector<SearchArea> areas;
  for (const SiteArea& area : site.areas) {
    if (!state.areas.contains(area.name)) continue;
    const std::optional<std::string> text = disk.readSmallFile(pathIn(site, searchSourceName(area.name)));
    std::optional<std::vector<SearchEntry>> entries = text ? readSearchSource(*text) : std::nullopt;
    if (entries) areas.push_back({area.name, area.title, area.page, std::move(*entries)});
  }
  for (const auto& [name, content] : searchShards(areas)) {
    const std::string path = pathIn(site, std::string(searchFolder).append(1, '/').append(name));
    if (disk.readSmallFile(path) == content) continue;
    if (auto failure = failureOf([&] { writeWhole(files, path, content); })) {
      if (failure->subject.empty()) failure->subject = path;
      report.boardFailures.push_back(*failure);
    } else {
      ++report.searchFilesWritten;
    }
  }
}

// How the pages in the output folder link the board's search.
BoardSearch boardSearchOf(const Site& site) {
  if (!boardHasSearch(site)) return {};
  return {std::string(searchPageName), site.baseUrl.empty() ? std::string() : std::string(openSearchName),
          site.title};
}

}  // namespace

PageSettings areaSettings(const Site& site, const SiteArea& area) {
  PageSettings settings;
  settings.sourceFile = area.listing.string();
  settings.pageTitle = area.title;
  settings.backgroundImage = area.background;
  settings.borderWidth = borderWidthOrDefault(area.border);
  settings.outputFile = pathIn(site, area.page);
  settings.fileLinkPrefix = area.linkPrefix;
  settings.backLinkText = area.backText;
  settings.backLinkTarget = area.backLink;
  // A whole number from 0 to 32767, as the site file has checked.
  settings.headerLinesToSkip = toSingle(parseNumber(area.headerLines));
  settings.format = site.format;
  settings.language = site.language;
  settings.linkCase = linkCaseBeside(site.format, area.linkCase);
  settings.layout = area.layout;
  settings.dateOrder = area.dateOrder;
  settings.continuation = area.continuation;
  settings.charset = area.charset;
  settings.listName = area.name;
  settings.listPage = area.page;
  settings.search = boardSearchOf(site);
  return settings;
}

bool areaIsUpToDate(const std::optional<AreaRecord>& record, const std::string& page,
                    const std::optional<FileTime>& pageTime, const std::optional<FileTime>& listingTime,
                    const std::optional<FileTime>& siteTime) {
  if (!record || record->page != page || !pageTime || !listingTime || !siteTime) return false;
  if (record->stamp != PageStamp{pageTime->size, pageTime->modifiedNanoseconds}) return false;
  return pageTime->modifiedNanoseconds > listingTime->modifiedNanoseconds &&
         pageTime->modifiedNanoseconds > siteTime->modifiedNanoseconds;
}

std::unique_ptr<BuildLock> lockBoard(BoardFiles& files, const Site& site, const std::function<void()>& waiting) {
  files.makeFolder(site.output.string());
  return files.lockFolder(site.output.string(), waiting);
}

BuildReport buildBoard(const BuildRequest& request) {
  const Site& site = request.site;
  BoardFiles& disk = request.files;
  disk.makeFolder(site.output.string());
  if (boardHasSearch(site)) disk.makeFolder(pathIn(site, std::string(searchFolder)));

  const std::string statePath = pathIn(site, std::string(buildStateName));
  const std::optional<std::string> stateFile = disk.readSmallFile(statePath);
  const BuildState previous = stateFile ? parseState(*stateFile) : BuildState{};
  const std::optional<FileTime> siteTime = disk.fileTime(site.file.string());

  BuildReport report;
  report.areas.resize(site.areas.size());
  std::vector<AreaJob> jobs;
  for (std::size_t at = 0; at < site.areas.size(); ++at) {
    const SiteArea& area = site.areas[at];
    std::optional<AreaRecord> record;
    if (auto found = previous.areas.find(area.name); found != previous.areas.end()) record = found->second;
    // A lost list of the area's files is made again with its page.
    const bool listThere = !site.json || disk.fileTime(pathIn(site, areaListName(area.name))).has_value();
    const bool searchThere =
        !boardHasSearch(site) || disk.fileTime(pathIn(site, searchSourceName(area.name))).has_value();
    const bool upToDate = !request.force && listThere && searchThere &&
                          areaIsUpToDate(record, area.page, disk.fileTime(pathIn(site, area.page)),
                                         disk.fileTime(area.listing.string()), siteTime);
    if (upToDate) {
      report.areas[at].outcome = AreaOutcome::skipped;
    } else {
      jobs.push_back(AreaJob{at, {}, std::nullopt});
    }
  }
  if (request.progress != nullptr) request.progress->areasToConvert.store(static_cast<int>(jobs.size()));
  convertAreas(request, jobs);

  // A failed or stopped area keeps what the build knew of it; an area no
  // longer in the site is forgotten.
  BuildState state;
  for (const SiteArea& area : site.areas) {
    if (auto found = previous.areas.find(area.name); found != previous.areas.end()) state.areas.insert(*found);
  }
  for (AreaJob& job : jobs) {
    report.areas[job.area] = job.result;
    if (job.record) state.areas[site.areas[job.area].name] = *job.record;
    if (job.result.outcome == AreaOutcome::stopped) report.stopped = true;
  }

  const CalendarDate built = request.today;
  state.built = built;
  const std::string indexPath = pathIn(site, site.index);
  // The search page and the list of its index stand for the whole search.
  const bool searchLost =
      boardHasSearch(site) && (!disk.fileTime(pathIn(site, std::string(searchPageName))) ||
                               !disk.fileTime(pathIn(site, std::string(searchFolder).append("/areas.js"))));
  const bool changed = state != previous || !jobs.empty() || !disk.fileTime(indexPath) || searchLost;
  if (!changed) return report;

  auto files = disk.jobFiles();
  // Written even after a stop, so that the pages already replaced are known.
  if (auto failure = failureOf([&] { writeWhole(*files, statePath, stateText(state)); })) {
    report.boardFailures.push_back(*failure);
    return report;
  }
  if (report.stopped) return report;

  const std::vector<NewFile> newFiles = newFilesOf(site, state, built);
  const IndexSettings board{site.title, site.background, site.border, site.language, boardSearchOf(site)};
  std::optional<NewFilesNote> note;
  if (site.newPage) {
    note = NewFilesNote{*site.newPage, static_cast<std::int64_t>(newFiles.size()), site.newDays};
    writeBoardFile(report, *files, pathIn(site, *site.newPage), [&](OutputWriter& page) {
      writeNewFilesPage(site.format, page, board, newFiles, site.newDays, site.index, site.title, request.today);
    });
  }
  if (site.feed && !site.baseUrl.empty()) {
    const FeedSettings feed{site.title, site.baseUrl, *site.feed, site.newPage.value_or(""), built};
    writeBoardFile(report, *files, pathIn(site, *site.feed),
                   [&](OutputWriter& page) { page.writeText(atomFeed(feed, newFiles)); });
  } else if (site.feed) {
    report.feedWithoutAddress = true;
  }
  if (site.json) {
    writeBoardFile(report, *files, pathIn(site, std::string(siteListName)),
                   [&](OutputWriter& page) { page.writeText(siteJsonOf(site, state, built)); });
  }
  if (boardHasSearch(site)) {
    writeSearchIndex(report, disk, *files, site, state);
    writeBoardFile(report, *files, pathIn(site, std::string(searchPageName)),
                   [&](OutputWriter& page) { writeSearchPage(page, board, site.index); });
    if (!site.baseUrl.empty()) {
      writeBoardFile(report, *files, pathIn(site, std::string(openSearchName)),
                     [&](OutputWriter& page) { page.writeText(openSearchDescription(site.title, site.baseUrl)); });
    }
  }
  writeBoardFile(report, *files, indexPath, [&](OutputWriter& page) {
    writeIndexPage(site.format, page, board, indexRows(site, state), request.today, note);
  });
  return report;
}

int buildExitStatus(const BuildReport& report) {
  for (const AreaResult& area : report.areas) {
    if (area.outcome == AreaOutcome::failed) return area.errorNumber;
  }
  return report.boardFailures.empty() ? 0 : report.boardFailures.front().errorNumber;
}

}  // namespace dirlume
